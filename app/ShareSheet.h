#pragma once
// The sharing SDK's sheet on screen: an action sheet titled by the share's options, one button per
// platform of the request's share list and "取消". A platform answers the share as done through it;
// "取消" answers it as cancelled.
#include <string>

// The name the sheet gives a platform type of the sharing SDK.
std::string sharePlatformName(int platformType);
void installShareSheet();
