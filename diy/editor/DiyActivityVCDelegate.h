#pragma once
// The editor hands a shared page back to the reader through the reader's share delegate: the
// editor's screen (whose view anchors the share sheet) and the finished picture, watermark included.
#include "reader/screen/DiyShareEditor.h"

using DiyActivityVCDelegate = DiyShareEditorDelegate;
