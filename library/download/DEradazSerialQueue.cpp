/*
 * Builds the queue on the first call, even when threads race.
 */
#include "library/download/DEradazSerialQueue.h"

platform::SerialQueue& DEradazSerialQueue::shared() {
    static platform::SerialQueue queue(kName);
    return queue;
}
