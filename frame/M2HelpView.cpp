#include "frame/M2HelpView.h"

#include "core/util/M2DeviceHelper.h"
#include "core/util/NSObjectBlock.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;

namespace {

// The guide's picture: the bundle's "@2x.jpg" file, else the resource of that name in another form.
platform::Image guidePicture(const std::string& name) {
    if (auto path = platform::Bundle::pathForResource(name + "@2x", "jpg")) {
        platform::ImageCodec::Options options;
        options.scale = 2;
        auto decoded = platform::ImageCodec::decodeFile(*path, options);
        if (decoded.ok()) return decoded.image;
    }
    return platform::Image::named(name);
}

}  // namespace

namespace {

std::string runningBuild() {
    return textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion")).value_or("");
}

}  // namespace

bool M2HelpView::hasShowHelp() {
    auto stored = platform::UserDefaults::standard().objectForKey(kVersionKey);
    return stored && stored->is_string() && stored->get<std::string>() == runningBuild();
}

bool M2HelpView::markHelpShown() {
    // The build version and the shown flag in one write. Nothing of any version reads the flag; it
    // is kept as the guide has always written it.
    return platform::UserDefaults::standard().setObjects(
        platform::Value::object({{kVersionKey, runningBuild()}, {kHasShowHelpKey, true}}));
}

std::vector<std::string> M2HelpView::imageNamesForDevice() {
    std::string stem = "launch_iphone6p_";
    if (M2DeviceHelper::isIpadSeries()) stem = "launch_ipad_";
    else if (M2DeviceHelper::isIphone4Screen()) stem = "launch_iphone4_";
    return {stem + "2", stem + "3", stem + "4", stem + "5"};
}

std::shared_ptr<M2HelpView> M2HelpView::initWithImageNames(const std::vector<std::string>& names) {
    const auto size = platform::Screen::bounds();
    auto view = ui::make<M2HelpView>(ui::Rect{0, 0, size.width, size.height});
    view->build(names);
    return view;
}

void M2HelpView::build(const std::vector<std::string>& names) {
    if (names.empty()) return;
    const double w = width();
    const double h = height();
    const auto n = static_cast<double>(names.size());
    scroll_ = ui::make<ui::ScrollView>(ui::Rect{0, 0, w, h});
    scroll_->setPagingEnabled(true);
    scroll_->setContentSize({w * (n + 1), h});
    scroll_->setShowsHorizontalScrollIndicator(false);
    scroll_->setBounces(false);
    scroll_->setDelegate(std::static_pointer_cast<M2HelpView>(shared_from_this()));
    addSubview(scroll_);
    std::weak_ptr<M2HelpView> weak = std::static_pointer_cast<M2HelpView>(shared_from_this());
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto page = ui::make<ui::ImageView>(ui::Rect{w * static_cast<double>(i), 0, w, h});
        // A picture page is opaque: the guide covers the application even where a picture is missing.
        page->setBackgroundColor(platform::Color::white());
        page->setImage(guidePicture(names[i]));
        page->setUserInteractionEnabled(true);
        if (i + 1 == names.size()) {
            page->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
                if (auto self = weak.lock()) self->onClick();
            }));
        }
        scroll_->addSubview(page);
    }
    auto clearPage = ui::make<ui::ImageView>(ui::Rect{w * n, 0, w, h});
    clearPage->setImage(platform::Image::filled(platform::Color::clear(), {w, h}));
    scroll_->addSubview(clearPage);
}

void M2HelpView::show() {
    if (auto window = ui::Application::shared().keyWindow()) window->addSubview(shared_from_this());
}

void M2HelpView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (ending_) return;
    if (scrollView.contentOffset().x != scrollView.contentSize().width - platform::Screen::bounds().width) return;
    ending_ = true;
    std::weak_ptr<M2HelpView> weak = std::static_pointer_cast<M2HelpView>(shared_from_this());
    performBlock([weak] {
        if (auto self = weak.lock()) self->onClick();
    }, 0.1);
}

void M2HelpView::onClick() {
    if (block) {
        auto done = std::move(block);
        block = nullptr;
        done();
    }
    // The guide counts as seen once it ended, not when it was due: a start killed or left while it
    // showed shows it again. A mark not kept does the same; nothing on this screen claims it was kept.
    (void)markHelpShown();
    removeFromSuperview();
    ui::Application::shared().setStatusBarHidden(false);
}
