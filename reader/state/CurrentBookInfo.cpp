/*
 * Drops this record's references; chapter objects held elsewhere stay alive.
 */
#include "reader/state/CurrentBookInfo.h"

void CurrentBookInfo::clearBookInfo() {
    bookPartList.clear();
    currentBookPart.reset();
    currentBookId.reset();
    currentBookName.reset();
    currentPageNumber = 0;
}
