#pragma once
// Registers the topic page the frame opens by kind: ScreenKind::DiscussDetail {"adIdValue": text}.
void registerDiscussDetailScreens();
