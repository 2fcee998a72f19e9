#pragma once
// Runs the openssl command line in a temporary folder, to check our crypto against an independent
// implementation. Files are written and read by name inside the folder.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TestEnvironment.h"

namespace cryptotest {

class OpenSslTool {
public:
    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Runs "openssl <args>" inside the folder; true when it exits with 0.
    bool run(const std::string& args) const {
        std::string command = "cd '" + dir_.path().string() + "' && openssl " + args + " >openssl.out 2>openssl.err";
        return std::system(command.c_str()) == 0;
    }

    // Runs "openssl <command> -out out.bin <rest of args>" and returns what it wrote (empty when
    // it failed).
    std::string output(const std::string& args) const {
        std::remove(path("out.bin").c_str());
        std::size_t space = args.find(' ');
        std::string withOut = space == std::string::npos ? args + " -out out.bin"
                                                         : args.substr(0, space) + " -out out.bin" + args.substr(space);
        if (!run(withOut)) return {};
        return read("out.bin");
    }

    static std::string hex(const std::string& bytes) {
        static const char* digits = "0123456789abcdef";
        std::string text;
        for (unsigned char c : bytes) {
            text += digits[c >> 4];
            text += digits[c & 15];
        }
        return text;
    }

private:
    testsupport::TempDir dir_;
};

}  // namespace cryptotest
