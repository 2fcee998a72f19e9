/*
 * Names the icon codepoints that the picture builders pass to IconGlyph. They all lie in Unicode's
 * Private Use Area (U+E000 to U+F8FF), where no standard character is defined, so a value means
 * the intended icon only in the icon font itself. Each one takes three bytes in UTF-8, and a value
 * above 0xFFFF would not fit the encoder in IconGlyph.cpp.
 */
#pragma once

// Codepoints of the Font Awesome 4.7 glyphs the pictures use.
namespace imagegen::icon {

constexpr char32_t kAngleLeft = 0xf104;
constexpr char32_t kAngleRight = 0xf105;
constexpr char32_t kAngleUp = 0xf106;
constexpr char32_t kAngleDown = 0xf107;
// Also the probe in IconGlyph::available: this one glyph stands for the whole font there, so it
// must stay a codepoint that the font has.
constexpr char32_t kBook = 0xf02d;
constexpr char32_t kBookmark = 0xf02e;
// Where a constant's name differs from the font's own name for the glyph, a trailing note may give
// the latter, as here.
constexpr char32_t kGrid = 0xf009;  // th-large
constexpr char32_t kSearch = 0xf002;
constexpr char32_t kUser = 0xf007;
constexpr char32_t kCheckCircle = 0xf058;
constexpr char32_t kCircleThin = 0xf1db;
constexpr char32_t kSortAmountAsc = 0xf160;
constexpr char32_t kSortAmountDesc = 0xf161;
constexpr char32_t kExchange = 0xf0ec;
constexpr char32_t kHeart = 0xf004;
constexpr char32_t kHeartOutline = 0xf08a;
constexpr char32_t kStepForward = 0xf051;
constexpr char32_t kPicture = 0xf03e;
constexpr char32_t kDownload = 0xf019;
constexpr char32_t kQQ = 0xf1d6;
constexpr char32_t kWeibo = 0xf18a;
constexpr char32_t kShareAlt = 0xf1e0;
constexpr char32_t kCommentOutline = 0xf0e5;
constexpr char32_t kInfoCircle = 0xf05a;
constexpr char32_t kCog = 0xf013;
constexpr char32_t kHome = 0xf015;
constexpr char32_t kFilter = 0xf0b0;
constexpr char32_t kSunOutline = 0xf185;
constexpr char32_t kLongArrowUp = 0xf176;
constexpr char32_t kLongArrowDown = 0xf175;
constexpr char32_t kArrowsV = 0xf07d;
constexpr char32_t kArrowsH = 0xf07e;
constexpr char32_t kHandPointer = 0xf25a;  // hand-pointer-o
constexpr char32_t kRefresh = 0xf021;
constexpr char32_t kTrash = 0xf1f8;
constexpr char32_t kFrown = 0xf119;
constexpr char32_t kPencil = 0xf040;
constexpr char32_t kEraser = 0xf12d;
constexpr char32_t kUndo = 0xf0e2;
constexpr char32_t kCheck = 0xf00c;
constexpr char32_t kList = 0xf03a;
constexpr char32_t kTimes = 0xf00d;
constexpr char32_t kCrop = 0xf125;
constexpr char32_t kRotateRight = 0xf01e;  // repeat
constexpr char32_t kMagic = 0xf0d0;
constexpr char32_t kSmile = 0xf118;
constexpr char32_t kPaintBrush = 0xf1fc;
constexpr char32_t kUsers = 0xf0c0;
constexpr char32_t kFloppy = 0xf0c7;
constexpr char32_t kMobile = 0xf10b;
constexpr char32_t kCloudDownload = 0xf0ed;
constexpr char32_t kGlobe = 0xf0ac;
constexpr char32_t kMicrophone = 0xf130;
constexpr char32_t kCamera = 0xf030;
constexpr char32_t kPlusCircle = 0xf055;
constexpr char32_t kFire = 0xf06d;
constexpr char32_t kComments = 0xf086;

}  // namespace imagegen::icon
