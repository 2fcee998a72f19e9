#pragma once
#include <vector>

#include "tools/imagegen/Picture.h"

// The application's pictures, by kind.
namespace imagegen {

// Icon-font glyphs: the back arrow, the tab icons, check marks, sort and station arrows, the collect
// button, the skip button, the brief arrows and the read mark.
std::vector<Picture> glyphPictures();
// The login, account and mine screens: sign-in buttons, avatars and the mine rows' icons.
std::vector<Picture> accountPictures();
// Drawn shapes: the grade stars, the chapter tiles, the page-control thumbs, the placeholders and
// the comic list's finished and hot tags.
std::vector<Picture> shapePictures();
// The launch screen's strips and built-in pictures, and the full-screen placeholders behind the guide.
std::vector<Picture> launchPictures();
// The first-launch guide's pages, for each screen family.
std::vector<Picture> guidePictures();
// The reader's status strip (settings mark, battery outlines) and bullet-comment button.
std::vector<Picture> readerPictures();
// The reader's control panels: their buttons' glyphs and badges and the title's drop-down arrow.
std::vector<Picture> panelPictures();
// The reader's tips: the strip's, the pages' for each hand and the landscape one per screen family,
// the bullet-comment tip per screen, and the two scroll-direction cards.
std::vector<Picture> tipPictures();
// The classification filter sheet's row, value and chip backgrounds and the results screen's filter
// button in its two states.
std::vector<Picture> classifyPictures();
// The search screen's section buttons and back arrow, and the no-result page's cartoon.
std::vector<Picture> searchPictures();
// The download list's check marks, edit-bar backgrounds and finished-comic button.
std::vector<Picture> downloadListPictures();
// The bookshelf's segment backgrounds, bar buttons, check marks, new-chapter badge and the list
// row's action buttons.
std::vector<Picture> shelfPictures();
// The download screens: the tab strip, its space button and bubble, and the chapters' operation
// button with its three marks.
std::vector<Picture> downloadPictures();
// The on-screen keyboard in its Chinese (pinyin) layout, one picture for each screen width.
std::vector<Picture> keyboardPictures();
// The picture editor's panels: the filter strip's thumbnails (a small scene through each filter at its
// start value; vibrance, which starts at no change, at 0.8), the cancel and confirm buttons, and
// the painting tools in their two states.
std::vector<Picture> editorPictures();
// The topic page's report and moderation panel buttons and the picture viewer's save mark.
std::vector<Picture> communityDetailPictures();
// The built-in sticker packs: their icons ("stamp_faces", "stamp_shapes") and their stickers in
// "<icon>.bundle/".
std::vector<Picture> stampPictures();
// The wallpaper and DIY boards: the post button and the praise marks with their capsule.
std::vector<Picture> boardPictures();
// The reader's animated pictures (GIF files): the loading overlay's "loading_content1.gif".
bool writeReaderAnimations(const std::filesystem::path& dir, std::vector<std::string>& written, std::string& error);

// The posting screens: the chooser's kinds, the composers' picture buttons and delete mark, the
// review bar's buttons and the comic picker's add marks.
std::vector<Picture> postPictures();

}  // namespace imagegen
