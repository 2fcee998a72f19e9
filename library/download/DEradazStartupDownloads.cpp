#include "library/download/DEradazStartupDownloads.h"

#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "library/download/DEradazManager.h"
#include "library/download/M2SessionModule.h"

void DEradazStartupDownloads::createDownloadServices() {
    M2SessionModule::getInstance();
    DEradazManager::getInstance();
    DEradazFileHelper::getInstance();
}

std::size_t DEradazStartupDownloads::downloadingPageCount() {
    return DBOperator_page_download_table::queryAllDownloadingPages().size();
}

void DEradazStartupDownloads::startAllUnfinishedTasks() { DEradazManager::getInstance().startAllUnfinishedTasks(); }

void DEradazStartupDownloads::tryExecuteUrlsTaskWhenInterBackground() {
    DEradazManager::getInstance().tryExecuteUrlsTaskWhenInterBackground();
}

void DEradazStartupDownloads::tryExecuteTaskWhenInterBackground() {
    DEradazManager::getInstance().tryExecuteTaskWhenInterBackground();
}

void DEradazStartupDownloads::reconnectBackgroundSession() {
    // The session's waiting results then arrive on the main loop; the manager takes those of tasks
    // it holds, the module applies the others.
    M2SessionModule::getInstance();
    DEradazManager::getInstance();
}
