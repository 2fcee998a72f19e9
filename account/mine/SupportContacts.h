#pragma once
// Where readers reach the makers: the support QQ group and the Sina Weibo account, shown on the
// feedback form and the about-us page.
inline constexpr const char* kSupportQQGroup = "386105492";
inline constexpr const char* kSupportWeiboAccount = "@Pellivar漫画";
