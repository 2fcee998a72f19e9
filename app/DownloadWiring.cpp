#include "app/DownloadWiring.h"

#include <memory>

#include "frame/StartupServices.h"
#include "library/download/DEradazStartupDownloads.h"

void wireDownloads() { StartupServices::setDownloads(std::make_shared<DEradazStartupDownloads>()); }
