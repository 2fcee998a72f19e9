#pragma once
// The page a search without results opens: a cartoon and an apology, up to two rows of recommended
// comics (ones related to the reader's collected comics, and ones everybody reads), each opening the
// comic's detail page, and a button that opens the feedback form. The recommendations are asked for
// once, when the view loads; they fill the slots only when at least six comics were chosen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/BaseVC.h"
#include "platform/foundation/Value.h"

namespace platform::ui {
class Button;
class ImageView;
class ScrollView;
class TextView;
}  // namespace platform::ui

class FindNoResultVC : public BaseVC {
public:
    static constexpr const char* kTitle = "暂未找到 >_<";
    static constexpr const char* kFirstHeading = "你可能感兴趣的:";
    static constexpr const char* kSecondHeading = "大家都在看:";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr double kNetworkErrorSeconds = 1.2;
    // Fewer chosen comics than this leave every slot empty.
    static constexpr std::size_t kLeastComicsShown = 6;

    // The layout values of the page on the current screen.
    struct Layout {
        int btnNum = 3;
        double btnDistanceX = 12;
        double btnDistanceY = 30;
        double btnFrameW = 0;
        double btnFrameH = 0;
        double titleLableY = 10;
        // The vertical gap the second heading is placed by (smaller on a 480-point-high screen).
        double secondHeadingDistanceY = 30;
    };
    static Layout layoutForScreen();

    // The comics that fill the slots, in slot order, from a reply: with collected comics up to
    // `perRow` of "subjectBigBooks" then "topBigBooks" until 2 × `perRow`; without, the first
    // 2 × `perRow` of "topBigBooks". Elements that are no dictionaries are passed over.
    static std::vector<platform::Value> chooseComics(const platform::Value& info, bool hasCollected, int perRow);

    void setTitleStr(const std::string& titleStr) { titleStr_ = titleStr; }
    const std::string& titleStr() const { return titleStr_; }
    const Layout& layout() const { return layout_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The parts of the page (held by the view hierarchy).
    std::weak_ptr<platform::ui::ScrollView> scrollView;
    std::weak_ptr<platform::ui::View> anchorView;
    std::weak_ptr<platform::ui::View> itemsView;
    std::weak_ptr<platform::ui::ImageView> cartoonImageView;
    std::weak_ptr<platform::ui::TextView> sorryTextView;
    std::weak_ptr<platform::ui::Button> suggestButon;
    // The recommendation buttons in slot order.
    std::vector<std::shared_ptr<platform::ui::Button>> itemsViewArray;

private:
    void buildPage();
    void layoutSlots();
    void loadRecommendations();
    void onRecommendations(const platform::Value& info, const std::optional<std::string>& error, bool hasCollected);
    void fillSlots(const std::vector<platform::Value>& comics);
    void openFeedback();

    std::string titleStr_;
    Layout layout_;
};
