/*
 * Runs the three registrations for comic lists, classification and search before the application
 * launches.
 */
#include "app/ComicListWiring.h"

#include "discovery/classify/ClassifyScreenViewController.h"
#include "discovery/search/BooksListViewController.h"
#include "discovery/search/VSearchVC.h"

void wireComicLists() {
    registerBooksListScreen();
    registerClassifyScreen();
    registerSearchScreen();
}
