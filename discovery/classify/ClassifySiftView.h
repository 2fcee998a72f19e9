#pragma once
// The filter sheet of the classification results: a panel sliding in from the right edge with the
// five filter rows, the values of the row shown, and one removable chip per row with a chosen
// value. It loads the subject list once, at creation, keeps the choice in Classify.plist so that it
// survives restarts, and hands the choice to its owner as request parameters. A preset subject (an
// advertisement naming one) replaces the saved choice and keeps the sheet closed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/classify/ClassifySiftViewDelegate.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class Control;
class ImageView;
class ScrollView;
}  // namespace platform::ui

class ClassifySiftView : public platform::ui::View {
public:
    static constexpr double kPanelWidth = 210;
    static constexpr double kTwoColumns = 140;
    static constexpr double kRowHeight = 44;
    static constexpr int kRowTag = 100;
    static constexpr int kStripTag = 199;
    static constexpr int kValueTag = 200;
    static constexpr int kChipTag = 300;

    // The sheet, hidden, with its owner attached; the subject list starts loading at once.
    static std::shared_ptr<ClassifySiftView> create(const platform::ui::Rect& frame,
                                                    std::weak_ptr<ClassifySiftViewDelegate> delegate);
    explicit ClassifySiftView(const platform::ui::Rect& frame);

    void setDelegate(std::weak_ptr<ClassifySiftViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // A preset name marks the sheet as preset for its whole life.
    void setSubjectItemName(const std::optional<std::string>& name);
    const std::optional<std::string>& subjectItemName() const { return subjectItemName_; }
    void setSubjectId(long long subjectId) { subjectId_ = subjectId; }
    long long subjectId() const { return subjectId_; }

    void show();
    void hide();

    // Taps, as the sheet's buttons run them.
    void selectedFirstRow(int row);
    void selectedSecondRow(int valueIndex);
    void deleteItemFormThirdRow(int row);
    void hideButtonPressed();

    const platform::Value& selectedDic() const { return selectedDic_; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& thirdButtons() const { return thirdButtons_; }
    const std::shared_ptr<platform::ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<platform::ui::ScrollView>& row2ScrollView() const { return row2ScrollView_; }
    int row1Index() const { return row1Index_; }
    const platform::Value& subjectesDic() const { return subjectesDic_; }

    std::string className() const override { return "ClassifySiftView"; }

private:
    void loadData();
    void onSubjects(const platform::Value& info, bool failed);
    void initViewWithData();
    void addItem2ThirdRowIntit(bool initial);
    void setSelectedParams();
    void refreshContentViewFrame(double duration);
    void refreshThirdButtonsStatus();
    double restingX() const;
    std::shared_ptr<platform::ui::Button> chipForRow(int row) const;
    std::shared_ptr<ClassifySiftViewDelegate> delegate() const { return delegate_.lock(); }

    std::weak_ptr<ClassifySiftViewDelegate> delegate_;
    std::shared_ptr<platform::ui::Control> backgroundControl_;
    std::shared_ptr<platform::ui::View> contentView_;
    std::shared_ptr<platform::ui::ScrollView> row2ScrollView_;
    std::vector<std::shared_ptr<platform::ui::Button>> rowButtons_;
    std::vector<std::shared_ptr<platform::ui::Button>> valueButtons_;
    std::shared_ptr<platform::ui::ImageView> valueStrip_;
    platform::Value selectedDic_ = platform::Value::object();
    std::vector<std::shared_ptr<platform::ui::Button>> thirdButtons_;
    int row1Index_ = 0;
    long long row2Index_ = 0;
    platform::Value subjectesDic_ = platform::Value::object();
    bool clearHistory_ = false;
    bool firstInitSubjectData_ = false;
    std::optional<std::string> subjectItemName_;
    long long subjectId_ = 0;
};
