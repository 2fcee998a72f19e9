#include "app/ComicListWiring.h"

#include "discovery/search/BooksListViewController.h"
#include "discovery/search/VSearchVC.h"

void wireComicLists() {
    registerBooksListScreen();
    registerSearchScreen();
}
