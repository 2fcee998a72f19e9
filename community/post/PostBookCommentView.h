#pragma once
// The book review composer's attachment bar, 40 points high, that rides on top of the keyboard: a
// picture button ("v3_circle_picture"), a camera button ("v3_circle_camera") and a book button
// ("v3_circle_book"), each calling its callback, when set, on touch-up-inside.
#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {
class Button;
}

class PostBookCommentView : public platform::ui::View {
public:
    static constexpr double kHeight = 40;

    static std::shared_ptr<PostBookCommentView> bookCommentView();

    void setChooseFromPhoto(std::function<void()> block) { chooseFromPhoto = std::move(block); }
    void setChooseFromCamera(std::function<void()> block) { chooseFromCamera = std::move(block); }
    void setChooseBook(std::function<void()> block) { chooseBook = std::move(block); }

    std::string className() const override { return "PostBookCommentView"; }

    std::function<void()> chooseFromPhoto, chooseFromCamera, chooseBook;
    std::weak_ptr<platform::ui::Button> photoButton, cameraButton, bookButton;
};
