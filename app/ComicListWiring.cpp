#include "app/ComicListWiring.h"

#include "discovery/search/BooksListViewController.h"

void wireComicLists() { registerBooksListScreen(); }
