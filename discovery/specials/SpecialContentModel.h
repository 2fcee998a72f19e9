#pragma once
// One content block of a special or book list ("specialdesc" reply element): a picture above a
// paragraph, and the advertisement target a tap follows. Built like a book-list record: every key by
// name, "description" into `content`, "id" copied nowhere.
//
// The block also knows how tall it is on the page: `refreshCellHeight` measures the paragraph and
// takes the picture's ratio from the image cache, or the 353 : 210 placeholder ratio until the
// picture is downloaded, after which the heights follow the picture and the delegate is told.
#include <memory>
#include <string>

#include "core/util/BaseObject.h"
#include "discovery/specials/SpecialContentModelDelegate.h"
#include "platform/graphics/Image.h"

namespace platform::net {
class ImageDownloader;
}

class SpecialContentModel : public Record<SpecialContentModel>,
                            public std::enable_shared_from_this<SpecialContentModel> {
public:
    static constexpr const char* kClassName = "SpecialContentModel";
    // Width over height of the placeholder, 353 : 210 as a single-precision number.
    static constexpr float kPlaceholderRatio = 1.6809524f;
    static constexpr double kContentFontSize = 14;

    std::string title;           // the advertisement item's title on a tap
    std::string content;         // the paragraph ("description")
    std::string coverurl;        // the picture
    long long targetmethod = 0;  // the advertisement target code
    std::string targetargument;  // and its argument

    // Not from the reply.
    platform::Image coverImage;      // the picture once known, else the placeholder
    double coverImageHeight = 0;     // the picture's height at the page's content width
    double cellHeight = 0;           // the block's cell height
    std::weak_ptr<SpecialContentModelDelegate> delegate;

    void setValueForUndefinedKey(const Value& value, const std::string& key) override;

    // Computes the heights for the main screen's width; starts the picture's download when it is not
    // in the image cache (memory, then disk). `downloader` is the process's one unless a test gives
    // another.
    void refreshCellHeight();
    void refreshCellHeight(platform::net::ImageDownloader& downloader);

    // The paragraph's height in the system font of 14 for the width, unbounded in height.
    static double contentHeight(const std::string& content, double width);

    static void declareFields(Fields<SpecialContentModel>& f) {
        f("title", &SpecialContentModel::title)
         ("content", &SpecialContentModel::content)
         ("coverurl", &SpecialContentModel::coverurl)
         ("targetmethod", &SpecialContentModel::targetmethod)
         ("targetargument", &SpecialContentModel::targetargument);
    }

private:
    void applyImage(const platform::Image& image, double textHeight);
};
