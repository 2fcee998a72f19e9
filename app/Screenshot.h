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
// reason; empty when they can. Nothing is made: a missing folder is judged by the nearest existing
// folder above it, where it would be made.
std::string folderProblem(const std::filesystem::path& folder);
// As folderProblem, but makes the folder first when it is missing.
std::string readyFolder(const std::filesystem::path& folder);
