#pragma once
// The notifications by which the community's screens tell each other about praise, replies,
// moderation and picked comics, and the keys of their user info. All are posted on the default
// notification centre with no object, on the main loop. Observers find a listed topic by comparing
// the decimal text of its `identifer` with "itemId" and change the first match only.
namespace community {

// The topic page after a praise or its withdrawal succeeded: {"isLiked": boolean, "itemId": text}.
inline constexpr const char* kNotificationCircleDiscussPrise = "Notification_Circle_Discuss_Prise";
// The topic page after a reply succeeded: {"itemId": text, the record replied to}.
inline constexpr const char* kNotificationCircleDiscussReply = "Notification_Circle_Discuss_Reply";
// The wallpaper and DIY post page at each praise tap, before the request: {"isLiked", "itemId"}.
inline constexpr const char* kItemLikedOrUnlikedNotification = "kItemLikedOrUnlikedNotification";
// The wallpaper and DIY post page after a reply succeeded: {"itemId"}.
inline constexpr const char* kItemReplyNotification = "kItemReplyNotification";
// The wallpaper and DIY post page after a moderator's boutique, pin or delete (or its undo)
// succeeded: no user info.
inline constexpr const char* kNotificationCircleAddGood = "Notification_Circle_AddGood";
inline constexpr const char* kNotificationCircleSendTop = "Notification_Circle_SendTop";
inline constexpr const char* kNotificationCircleDelete = "Notification_Circle_Delete";
// The comic picker in its name-inserting mode when a comic is tapped: {"BookName": text}.
inline constexpr const char* kGetBookNameNotification = "kGetBookNameNotification";

// Keys of the user info.
inline constexpr const char* kIsLikedKey = "isLiked";
inline constexpr const char* kItemIdKey = "itemId";
inline constexpr const char* kBookNameKey = "BookName";

}  // namespace community
