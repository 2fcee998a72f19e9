#pragma once
// The entry's drawing set-up and its "--screenshot FILE" option.

// Text is measured with the real CJK face, and named pictures come from the resources.
void setUpGraphics();

// With "--screenshot FILE" on the command line, writes what the screen shows to FILE as a PNG and
// says so; answers false only when the file could not be written.
bool writeScreenshotIfAsked(int argc, char** argv);
