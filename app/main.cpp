#include <cstdio>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--home") platform::HomeFolder::setRoot(argv[i + 1]);
    }
    std::printf("home: %s\n", platform::HomeFolder::root().c_str());
    std::printf("resources: %s\n", platform::Bundle::resourcesDir().c_str());
    return 0;
}
