#pragma once
// Fills the posting router's slots that lead to the picture post screens of diy/post: the upload
// page for a picked picture.
void registerDiyPostScreens();
