#pragma once
// The device's sample photos: on a first start (an album with no pictures) two photos go into the
// photo album, the first a JPEG stored turned on its side with an EXIF block that turns it upright,
// as a phone held sideways saves it; the camera takes the second. False (with `error`) when the
// album refused them.
#include <string>

bool setUpSamplePhotos(std::string& error);
