#pragma once
// The delivery list of a comic ("toudilist", plain GET with "bigbookid"): who delivered which of
// its chapters, and when. The sample answers are made from the comic id: ids ending in 0 have no
// deliveries, others (id mod 4) + 1 of them, newest first.
namespace apiserver {

class ApiServer;

void installDeliveryActions(ApiServer& server);

}  // namespace apiserver
