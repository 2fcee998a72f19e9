/*
 * Builds the form for a new topic, with title, text and photos, and turns it into a request.
 * Loading the view lays the form out from the text height chosen for the device and connects the
 * buttons to the picking calls of PhotoComposerVC. Publishing reads the fields, has preparePost
 * check them and supply the photos, then fills the request and sends it. leaveAfterPosting()
 * afterwards chooses the way out from a flag on that request. The views are held weakly, since the
 * view tree owns them.
 */
#include "community/post/PostTopicVC.h"

#include "community/post/ComposerStyle.h"
#include "community/post/CustomImageView.h"
#include "core/net/PostNewTopicRequest.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;
using platform::Color;

PostTopicVC::PostTopicVC(std::shared_ptr<PostNewTopicRequest> request) : postTopicRequest(std::move(request)) {}

// The two controls can outlive the composer if something else still holds them, so they are told
// to let go of it as their delegate.
PostTopicVC::~PostTopicVC() {
    if (auto field = topicTitleTextField.lock()) field->setDelegate({});
    if (auto text = topicContentTextView.lock()) text->setTextViewDelegate({});
}

// The checks run in order and the first match wins; a screen that none of them recognises gets
// 190.
double PostTopicVC::textViewHeight() {
    if (M2DeviceHelper::isIpadSeries()) return 300;
    if (M2DeviceHelper::isIphone4Screen()) return 125;
    if (M2DeviceHelper::isIphone5Screen()) return 145;
    if (M2DeviceHelper::isIphone6PlusScreen()) return 230;
    return 190;
}

void PostTopicVC::viewDidLoad() {
    PhotoComposerVC::viewDidLoad();
    setNavigationTitle(kTitle);
    buildForm();
}

void PostTopicVC::viewDidAppear(bool animated) {
    PhotoComposerVC::viewDidAppear(animated);
    // Runs at each appearance, so the title takes the keyboard again on return from a screen that
    // covered the composer.
    if (auto field = topicTitleTextField.lock()) field->becomeFirstResponder();
}

// The form as its interface description lays it out: below the bar a scroll view with the title
// field in its frame, the text, the album and camera buttons and the photos under them.
void PostTopicVC::buildForm() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    view()->setBackgroundColor(Color::rgb(248, 248, 248));

    auto scroll = ui::make<ui::ScrollView>(ui::Rect{0, 64, W, H - 64});
    view()->addSubview(scroll);
    const double textHeight = textViewHeight();
    // The first three terms are the top margin, the title's height and a gap, and they make up the
    // fixed y = 65 of the text below, so change both together. With a text height of 190 the
    // buttons land at 265, the photos at 321, and the content is 493 high.
    const double buttonsY = 15 + 40 + 10 + textHeight + 10;
    const double photosY = buttonsY + 44 + 12;
    const double contentHeight = photosY + 2 * 76 + 20;
    // At least one point taller than the visible area, so the form can be scrolled even when
    // everything fits: on a 667-point screen 493 becomes 604 against 603 visible. The zero width
    // leaves nothing to scroll sideways.
    scroll->setContentSize({0, std::max(contentHeight, H - 64 + 1)});
    auto content = ui::make<ui::View>(ui::Rect{0, 0, W, std::max(contentHeight, H - 64)});
    scroll->addSubview(content);

    auto titleFrame = ui::make<ui::View>(ui::Rect{11, 15, W - 22, 40});
    titleFrame->setBackgroundColor(Color::white());
    composer::frameLikeAField(*titleFrame);
    content->addSubview(titleFrame);
    // Placed inside its frame, which is W - 22 wide, the field leaves 8 points free on either
    // side.
    auto title = ui::make<ui::TextField>(ui::Rect{8, 0, W - 38, 40});
    title->setPlaceholder("标题");
    title->setFont(platform::Font::systemFontOfSize(16));
    title->setTextColor(composer::ink());
    title->setReturnKeyType(ui::TextField::ReturnKey::Done);
    titleFrame->addSubview(title);

    auto text = ui::make<ui::TextView>(ui::Rect{11, 65, W - 22, textHeight});
    composer::styleTextView(*text);
    content->addSubview(text);

    auto album = ui::make<ui::Button>(ui::Button::Type::Custom);
    album->setFrame({11, buttonsY, 44, 44});
    album->setImage(platform::Image::named("postTopic_photoAlbum"), ui::ControlStates::Normal);
    auto camera = ui::make<ui::Button>(ui::Button::Type::Custom);
    camera->setFrame({11 + 44 + 12, buttonsY, 44, 44});
    camera->setImage(platform::Image::named("postTopic_carmera"), ui::ControlStates::Normal);
    for (const auto& b : {album, camera}) {
        b->layer().setCornerRadius(5);
        content->addSubview(b);
    }
    auto photos = ui::make<ui::View>(ui::Rect{11, photosY, W - 22, 2 * 76});
    content->addSubview(photos);

    // Needs the composer to be owned by a shared_ptr already, which rules out building the form
    // from the constructor.
    auto self = std::static_pointer_cast<PostTopicVC>(shared_from_this());
    title->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    text->setTextViewDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    // The handlers are kept by views that belong to the composer, so they hold it weakly to avoid
    // a cycle.
    std::weak_ptr<PostTopicVC> weak = self;
    handleControlEvent(*album, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->openSystemPhotoAlbum();
    });
    handleControlEvent(*camera, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->openSystemCarmera();
    });
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->hiddenKeyboard();
    });
    // Otherwise a recognised tap would cancel the touch for the buttons inside the scroll view.
    // This way a tap on the album button both closes the keyboard and opens the album.
    tap->setCancelsTouchesInView(false);
    scroll->addGestureRecognizer(tap);

    // The outlets are weak, so they are set from views that are already in the tree and outlast
    // the local pointers.
    topicScrollView = scroll;
    contentView = content;
    titleView = titleFrame;
    topicTitleTextField = title;
    topicContentTextView = text;
    photoAlbumButton = album;
    carmeraButton = camera;
    photosView = photos;
}

std::shared_ptr<PhotoThumbnailView> PostTopicVC::makeThumbnail(const platform::Image& image) const {
    return std::make_shared<CustomImageView>(image);
}

// Either input may have the keyboard, so both are asked to give it up.
void PostTopicVC::hiddenKeyboard() {
    if (auto field = topicTitleTextField.lock()) field->resignFirstResponder();
    if (auto text = topicContentTextView.lock()) text->resignFirstResponder();
}

// The Done key just closes the keyboard; it neither publishes nor moves on to the text.
bool PostTopicVC::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void PostTopicVC::publishNewTopic() {
    // A second tap during sending would otherwise change the request that is on its way.
    if (isSending() || !postTopicRequest) return;
    auto field = topicTitleTextField.lock();
    auto textView = topicContentTextView.lock();
    const std::string title = field ? field->text() : std::string();
    const std::string text = textView ? textView->text() : std::string();
    auto photos = preparePost(title, text);
    if (!photos) return;
    auto& request = *postTopicRequest;
    // An empty text goes out as no content.
    request.content = text.empty() ? std::nullopt : std::optional<std::string>(text);
    request.title = title;
    request.images = std::move(*photos);
    // Tells a topic from a review, for which PostBookComment sends "1".
    request.discusstype = "0";
    send(postTopicRequest);
}

void PostTopicVC::leaveAfterPosting(const PostNewTopicRequest& request) {
    if (!request.goToDisscussVC) {
        returnToHome(request, true);
        return;
    }
    // The pop comes first and without animation, so whoever hears the notification finds the stack
    // back at its root. The notification goes out even when there is no navigation controller.
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
    platform::NotificationCenter::defaultCenter().post(kDidPopNotification);
}
