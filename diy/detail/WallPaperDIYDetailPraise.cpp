// The post page's praise (with its liker block) and saving the picture to the photo album.
#include "community/detail/CircleDownloadImageVC.h"
#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/AlbumSaveMessage.h"
#include "diy/detail/WallPaperDIYDetailVC.h"
#include "diy/detail/WallPaperDIYHeaderView.h"
#include "platform/foundation/DecimalText.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::Value;

namespace {

void postLiked(bool liked, long long id) {
    const Value info = {{community::kIsLikedKey, liked}, {community::kItemIdKey, std::to_string(id)}};
    platform::NotificationCenter::defaultCenter().post(community::kItemLikedOrUnlikedNotification, {}, &info);
}

}  // namespace

void WallPaperDIYDetailVC::praiseTapped() {
    praiseBtnClick_ = true;
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushLogin();
        return;
    }
    if (!item_) return;
    const bool praise = !praised_;
    postLiked(praise, item_->identifer);
    praised_ = praise;
    item_->ispraised = praise;
    setupButtonStateWithPraise(praise);
    item_->praisenum = std::max<long long>(item_->praisenum + (praise ? 1 : -1), 0);
    header_->praiseCount->setText(std::to_string(item_->praisenum) + "个人喜欢了：");

    bool openedBlock = false, closedBlock = false;
    if (!praise && header_->avatarCount() == 1) {
        // The reader was the only liker shown: the block closes.
        likerBlockShown_ = false;
        closedBlock = true;
        reassignHeader();
    } else if (praise && !likerBlockShown_) {
        // Nobody liked the post yet: the block opens with the reader alone.
        likerBlockShown_ = true;
        openedBlock = true;
        reassignHeader();
        const auto& user = GlobalUserInfo::sharedInstance();
        const auto uid = platform::decimalValue(user.uid());
        header_->refreshPraiseListWithArray(Value::array({Value{{"id", uid ? Value(*uid) : Value(user.uid())},
                                                                {"profileimageurl", user.avatar()},
                                                                {"screenname", user.name()}}}));
    }
    const Value likersBefore = userLikeArray_;
    auto weak = weakSelf();
    NetworkService::discussLikeOrUnlike(
        praise, std::to_string(item_->identifer),
        [weak, praise, openedBlock, closedBlock, likersBefore](const Value&, const std::optional<std::string>& error) {
            if (auto s = weak.lock()) s->praiseAnswered(praise, openedBlock, closedBlock, likersBefore, error);
        });
}

void WallPaperDIYDetailVC::praiseAnswered(bool praise, bool openedBlock, bool closedBlock, const Value& likersBefore,
                                          const std::optional<std::string>& error) {
    if (!item_) return;
    if (!error) {
        // The message follows the server: a praise it did not take is not said to be made.
        showMessage(praise ? kPraised : kPraiseCancelled);
        if (setUpPostId_) showPraiseListWithCommunityId(*setUpPostId_, false);
        return;
    }
    // A later tap has changed the state again since: that tap's answer decides.
    if (praised_ != praise) return;
    // The whole change is taken back: flag, button, count, liker block, and the lists are told.
    praised_ = !praise;
    item_->ispraised = !praise;
    setupButtonStateWithPraise(!praise);
    item_->praisenum = std::max<long long>(item_->praisenum + (praise ? -1 : 1), 0);
    header_->praiseCount->setText(std::to_string(item_->praisenum) + "个人喜欢了：");
    if (openedBlock) likerBlockShown_ = false;
    if (closedBlock) likerBlockShown_ = true;
    userLikeArray_ = likersBefore;
    praiseBtnClick_ = true;
    loadPraiseDataWithPraie(!praise);
    reassignHeader();
    postLiked(!praise, item_->identifer);
}

// ---- saving ----

void WallPaperDIYDetailVC::saveTapped() {
    platform::AnalyticsSDK::event("circle_related", "下载");
    const platform::Image picture = header_->bigPicture->image();
    if (picture.isNull() || !item_) {
        showMessage(kPictureNotReady);
        return;
    }
    auto weak = weakSelf();
    CircleDownloadImageVC::writeToSavedPhotosAlbum(picture, [weak](const std::optional<std::string>& error) {
        if (auto s = weak.lock()) s->imageSavedToPhotosAlbum(error);
    });
}

void WallPaperDIYDetailVC::imageSavedToPhotosAlbum(const std::optional<std::string>& didFinishSavingWithError) {
    if (didFinishSavingWithError || !item_) {
        showMessage(AlbumSaveMessage::text(didFinishSavingWithError, kSaved, kSaveFailed));
        return;
    }
    showMessage(kSaved);
    // A download counts once the picture is in the album; a report the server did not take takes
    // it back, on the label too: the label shows the count the server holds.
    downloadnum_ += 1;
    item_->downloadnum = downloadnum_;
    header_->downloadCount->setText("下载量：" + std::to_string(downloadnum_));
    auto weak = weakSelf();
    std::weak_ptr<CommunityItem> weakItem = item_;
    NetworkService::savePhotoWithDiscussId(std::to_string(item_->identifer), "3",
                                           [weak, weakItem](const Value&, const std::optional<std::string>& error) {
                                               auto s = weak.lock();
                                               if (!s || !error) return;
                                               s->downloadnum_ -= 1;
                                               if (auto post = weakItem.lock()) post->downloadnum = s->downloadnum_;
                                               s->header_->downloadCount->setText("下载量：" +
                                                                                  std::to_string(s->downloadnum_));
                                           });
}
