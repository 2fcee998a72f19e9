#pragma once
// The entry's drawing set-up and its "--screenshot FILE" option.
#include <filesystem>
#include <string>

// Text is measured with the real CJK face, and named pictures come from the resources.
void setUpGraphics();

// Writes what the screen shows to `path` as a PNG and says so; false (with a message) when the file
// could not be written.
bool writeScreenshot(const std::string& path);

// Why pictures can't be written into `folder`: the folder (as an absolute path) and the system's
// reason; empty when they can. It is tried: a missing folder is made, a small file is written into
// it and removed, and the folders made for the trial are removed again, so nothing stays.
std::string folderProblem(const std::filesystem::path& folder);
// Makes the folder when it is missing; why it can't be made, or empty.
std::string readyFolder(const std::filesystem::path& folder);
