#pragma once
// The sticker packs the sticker panel offers, and what each shows: the built-in packs listed in the
// resource "StampItemList" (their stickers in the resource folder "<icon name>.bundle"), and the
// packs downloaded into Library/stamps (their titles from the download records, their stickers in
// "Package"). Folders are read when asked; files that are not pictures are left out. Main thread.
#include <memory>
#include <vector>

#include "diy/stamp/TarnStampMainViewItem.h"
#include "platform/graphics/Image.h"

namespace stamp {

using PackList = std::vector<std::shared_ptr<TarnStampMainViewItem>>;

// The packs of "StampItemList", in its order; entries without a text "Topic" and "IconName" are left
// out. Empty when the list is missing or unreadable.
PackList builtInStampPacks();
// The downloaded packs, one per icon file (Library/stamps/*/Icon/*.png), in path order; a pack
// without a record has an empty title.
PackList downloadedStampPacks();

// The pack's stickers in the order of their files.
std::vector<platform::Image> stickersOfPack(const TarnStampMainViewItem& pack);
// The pack's icon, or the null picture.
platform::Image iconOfPack(const TarnStampMainViewItem& pack);

}  // namespace stamp
