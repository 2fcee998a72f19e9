#pragma once
// Gives the frame's start-up the download engine: the transfer module, the download manager and
// the recovery of unfinished downloads.
void wireDownloads();
