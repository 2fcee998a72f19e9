/*
 * Builds the review form, moves its attachment bar with the keyboard and turns the fields into a
 * request. Loading the view builds the controls and then subscribes to the keyboard and book name
 * notifications; appearing and disappearing put the bar into the key window and take it out.
 * Publishing lets preparePost judge the input and hand back the photos, fills the request and
 * sends it. The form's controls are held weakly because the view tree owns them, but the bar is
 * held strongly, since it has no superview while the composer is off screen. The item has to be
 * set before the view loads, as the title is read from it once.
 */
#include "community/post/PostBookComment.h"

#include "community/post/ComposerStyle.h"
#include "community/post/ListImageView.h"
#include "community/post/PostBookCommentView.h"
#include "community/post/SearchBookVC.h"
#include "core/net/PostNewTopicRequest.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;
using platform::Color;

namespace {
constexpr double kBarAnimation = 0.25;
}  // namespace

// The bar hangs in the window and not in this screen's view, so it would stay visible if the
// composer went away while still showing it.
PostBookComment::~PostBookComment() {
    if (functionView) functionView->removeFromSuperview();
}

void PostBookComment::viewDidLoad() {
    PhotoComposerVC::viewDidLoad();
    setNavigationTitle(kTitle);
    // Has to be set before buildForm(), which takes the text's height from it and places the
    // photos below.
    textViewConstant = M2DeviceHelper::isIphone4Screen() ? 50 : 120;
    // Matches the three stars that buildForm() lights at first; change both together.
    gradeScore = 3;
    buildForm();
    observe();
}

// The text takes the keyboard as soon as the composer is in its window: the first time, and back
// from the comic picker with a name.
void PostBookComment::viewDidAppear(bool animated) {
    PhotoComposerVC::viewDidAppear(animated);
    if (!focusTextOnAppear_) return;
    // Cleared at once so that a later return, say from the photo picker, doesn't bring up the
    // keyboard unasked. bookNamePicked() sets it again when it needs the focus.
    focusTextOnAppear_ = false;
    if (auto text = commentContent.lock()) text->becomeFirstResponder();
}

void PostBookComment::buildForm() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    view()->setBackgroundColor(Color::rgb(248, 248, 248));
    auto container = ui::make<ui::View>(ui::Rect{0, 64, W, H - 64});
    view()->addSubview(container);

    auto title = ui::make<ui::TextField>(ui::Rect{11, 12, W - 22, 40});
    title->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    title->setFont(platform::Font::systemFontOfSize(16));
    title->setTextColor(composer::ink());
    title->setText(item ? item->name : std::string());
    container->addSubview(title);

    // The composer must already be owned by a shared_ptr here. The handlers below hold it weakly
    // because the composer's own views keep them, and a strong pointer would close a cycle.
    std::weak_ptr<PostBookComment> weak = std::static_pointer_cast<PostBookComment>(shared_from_this());
    gradeCollections.clear();
    for (int i = 0; i < kStars; ++i) {
        auto star = ui::make<ui::Button>(ui::Button::Type::Custom);
        star->setFrame({11.0 + i * 32, 62, 26, 26});
        star->setImage(platform::Image::named(i < 3 ? "circle_select_grade" : "circle_unselect_grade"),
                       ui::ControlStates::Normal);
        const std::size_t index = static_cast<std::size_t>(i);
        handleControlEvent(*star, ui::ControlEvent::TouchDown, [weak, index](ui::Control&) {
            if (auto s = weak.lock()) s->chooseGrade(index);
        });
        container->addSubview(star);
        gradeCollections.push_back(star);
    }

    auto text = ui::make<ui::TextView>(ui::Rect{11, 98, W - 22, textViewConstant});
    composer::styleTextView(*text);
    container->addSubview(text);

    // With a text height of 120 the text ends at 218 and the photos start at 230. The height is
    // two rows of PhotoStrip's 76-point step, enough for six photos at four or five a row.
    auto photos = ui::make<ui::View>(ui::Rect{11, text->bottom() + 12, W - 22, 2 * 76});
    container->addSubview(photos);

    // A touch outside the controls ends editing.
    endEditingOnTapOutsideInputs();

    functionView = PostBookCommentView::bookCommentView();
    // A y equal to the screen height parks the bar just below the visible area until the keyboard
    // shows.
    functionView->setFrame({0, H, W, PostBookCommentView::kHeight});
    // The picture buttons: with six pictures only the toast "一次最多发布6张图片！".
    functionView->setChooseFromPhoto([weak] {
        if (auto s = weak.lock()) s->openSystemPhotoAlbum();
    });
    functionView->setChooseFromCamera([weak] {
        if (auto s = weak.lock()) s->openSystemCarmera();
    });
    functionView->setChooseBook([weak] {
        if (auto s = weak.lock()) s->chooseBook();
    });

    containerView = container;
    bookTitle = title;
    commentContent = text;
    photosView = photos;
}

void PostBookComment::observe() {
    std::weak_ptr<PostBookComment> weak = std::static_pointer_cast<PostBookComment>(shared_from_this());
    auto& centre = platform::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver("UIKeyboardWillShowNotification", [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillChange(n, true);
    }));
    observers_.push_back(centre.addObserver("UIKeyboardWillHideNotification", [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillChange(n, false);
    }));
    observers_.push_back(centre.addObserver(SearchBookVC::kBookNameNotification, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->bookNamePicked(n);
    }));
}

// The bar lies in the key window only while the composer is on screen.
void PostBookComment::viewWillAppear(bool animated) {
    PhotoComposerVC::viewWillAppear(animated);
    auto window = ui::Application::shared().keyWindow();
    // The bar is added again only if it isn't already in this window, so a repeated call changes
    // nothing.
    if (window && functionView && functionView->superview().get() != window.get()) window->addSubview(functionView);
}

void PostBookComment::viewWillDisappear(bool animated) {
    PhotoComposerVC::viewWillDisappear(animated);
    if (functionView) functionView->removeFromSuperview();
}

void PostBookComment::keyboardWillChange(const platform::Notification& note, bool showing) {
    if (!functionView) return;
    const double H = platform::Screen::bounds().height;
    // The bar's resting place, used when the keyboard hides and also when a show notification
    // carries no frame.
    double y = H;
    if (showing && note.userInfo) {
        const auto& info = *note.userInfo;
        const auto frame = info.find("UIKeyboardFrameEndUserInfoKey");
        // The bar's bottom edge meets the keyboard's top: on a 667-point screen with a 258-point
        // keyboard, y = 667 - 258 - 40 = 369.
        if (frame != info.end() && frame->is_object()) y = H - frame->value("height", 0.0) - PostBookCommentView::kHeight;
    }
    auto bar = functionView;
    // The block holds the bar itself, so it doesn't depend on the composer still being there.
    ui::View::animateWithDuration(kBarAnimation, [bar, y] { bar->setY(y); });
}

void PostBookComment::bookNamePicked(const platform::Notification& note) {
    if (!note.userInfo) return;
    const auto name = note.userInfo->find(SearchBookVC::kBookNameKey);
    if (name == note.userInfo->end() || !name->is_string()) return;
    auto text = commentContent.lock();
    if (!text) return;
    text->setText(text->text() + "《" + name->get<std::string>() + "》");
    // The picker is still on top when it tells the name: the text takes the keyboard on return.
    if (!text->becomeFirstResponder()) focusTextOnAppear_ = true;
}

void PostBookComment::chooseGrade(std::size_t index) {
    for (std::size_t i = 0; i < gradeCollections.size(); ++i) {
        // Stars up to and including the index light up, the others go dark: index 3 lights four
        // stars and stores a grade of 4.
        if (auto star = gradeCollections[i].lock())
            star->setImage(platform::Image::named(i <= index ? "circle_select_grade" : "circle_unselect_grade"),
                           ui::ControlStates::Normal);
    }
    gradeScore = static_cast<long>(index) + 1;
}

// The picker gets no callback to this composer. The name arrives through
// SearchBookVC::kBookNameNotification, which observe() subscribes to, so any composer alive at
// that moment hears it.
void PostBookComment::chooseBook() {
    auto nav = navigationController();
    if (!nav) return;
    auto picker = std::make_shared<SearchBookVC>();
    picker->type = 1;
    nav->pushViewController(picker, true);
}

std::shared_ptr<ui::View> PostBookComment::sendingFrozenView() const { return commentContent.lock(); }

std::shared_ptr<PhotoThumbnailView> PostBookComment::makeThumbnail(const platform::Image& image) const {
    return std::make_shared<ListImageView>(image);
}

void PostBookComment::publishBookComment() {
    // While a post is under way a second tap must not overwrite the request being sent.
    if (isSending() || !request) return;
    auto titleField = bookTitle.lock();
    auto textView = commentContent.lock();
    const std::string title = titleField ? titleField->text() : std::string();
    const std::string content = textView ? textView->text() : std::string();
    // No value means the post is not to go out. The request is written only after this point, so a
    // refused attempt leaves it as it was.
    auto photos = preparePost(title, content);
    if (!photos) return;
    auto& r = *request;
    r.title = title;
    r.content = content;
    r.communityvalue = item ? item->bookId : std::string();
    r.gradescore = std::to_string(gradeScore);
    r.images = std::move(*photos);
    r.discusstype = "1";
    send(request);
}
