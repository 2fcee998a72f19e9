#pragma once
// Puts the picture editor in place: the crop step behind the post chooser's DIY and circle pictures,
// and the editor screen behind the reader's page share; and tidies the downloaded sticker packs
// (what an interrupted download or delete left) before anything lists them.
void wireDiy();
