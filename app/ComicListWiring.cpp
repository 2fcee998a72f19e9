#include "app/ComicListWiring.h"

#include "discovery/classify/ClassifyScreenViewController.h"
#include "discovery/search/BooksListViewController.h"

void wireComicLists() {
    registerBooksListScreen();
    registerClassifyScreen();
}
