#pragma once
// How the process's allocator treats large blocks.

namespace platform {

// Keeps freed blocks of up to a few megabytes in the process for the next allocation, instead of
// mapping each one afresh and handing freed memory back to the system at once. Transfers allocate
// and free a body of hundreds of kilobytes per page; without this every body faults its pages in
// anew, which costs more than the copying itself where page faults are expensive (a
// paravirtualised machine). The price: memory freed after a peak stays with the process (up to the
// trim threshold). Called once, when the network layer starts; later calls change nothing.
void keepFreedBuffersForReuse();
// Hands the freed memory kept for reuse back to the system: for the end of a burst of transfers,
// when nothing will reuse it soon. Memory in use stays.
void releaseFreedBuffers();

}  // namespace platform
