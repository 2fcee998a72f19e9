#pragma once
// The ids and names the download engine and its screens share: the download id of a page, the full
// id of a chapter, the page ordering, and the names of the download events with their keys.
#include <string>
#include <vector>

#include "core/store/DPageModel.h"

class DEradazCommon {
public:
    DEradazCommon() = delete;

    // Events of the download manager, posted on "DEradazManager_SerialQueue" (AllTaskPause on the
    // main thread). PartsChanged (no user information) follows every control whose change of
    // chapter rows has committed.
    static constexpr const char* kNotifyPageSuccess = "DEradazCommon_Nofity_Page_Success";
    static constexpr const char* kNotifyPartSuccess = "DEradazCommon_Nofity_Part_Success";
    static constexpr const char* kNotifyPartFail = "DEradazCommon_Nofity_Part_Fail";
    static constexpr const char* kNotifyPartUrlFail = "DEradazCommon_Nofity_PartUrlFail";
    static constexpr const char* kNotifyAllTaskPause = "DEradazCommon_Nofity_AllTaskPause";
    static constexpr const char* kNotifyPartsChanged = "DEradazCommon_Nofity_PartsChanged";
    // Keys of their user information.
    static constexpr const char* kUserInfoKeyDownloadID = "DEradazCommon_UserInfoKey_DownloadID";
    static constexpr const char* kUserInfoKeyPartFullID = "DEradazCommon_UserInfoKey_PartFullID";

    // "{book}_{chapter}_{page id}": the download id of a page.
    static std::string downloadIDByBookID(long long bookID, long long partID, const std::string& pageID);
    // "{book}_{chapter}": the full id of a chapter.
    static std::string partFullIDByBookID(long long bookID, long long partID);

    // Sorts pages in place by the numeric value of their page ids (ascending, or descending with
    // isAsc false). A page id that is no number sorts as 0.
    static void sortPages(std::vector<DPageModel>& pages);
    static void sortPages(std::vector<DPageModel>& pages, bool isAsc);
};
