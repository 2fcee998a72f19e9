#pragma once
// The application class the program names as its principal class. It adds nothing to the
// platform's application object: its name is what the entry hands over.
class ComicApplication {
public:
    static constexpr const char* kClassName = "ComicApplication";
    ComicApplication() = delete;
};
