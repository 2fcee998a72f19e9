#pragma once
// Review mode: the online parameter "appstore_review_version" names this application's version.
// An unset parameter never matches.
bool isReviewMode();
