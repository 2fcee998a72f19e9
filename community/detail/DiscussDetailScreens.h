#pragma once
// Registers the topic page: by id with the frame's screen registry (ScreenKind::DiscussDetail
// {"adIdValue": text}, an advertisement's target), and with the record itself in the frame's
// DiscussDetailRouter slot, through which the topic lists open it.
void registerDiscussDetailScreens();
