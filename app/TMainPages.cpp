/*
 * Builds each of the five main-window pages with new and no parent, so whoever receives the
 * returned struct must take ownership of them.
 */
#include "TMainPages.h"

#include "TAlarmsPage.h"
#include "TLoggerPage.h"
#include "TMonitorPage.h"
#include "TPlayerPanel.h"
#include "TSearchPage.h"

TMainPages TMainPages::Create() {
    TMainPages pages;
    pages.Player = new TPlayerPanel;
    pages.Logger = new TLoggerPage;
    pages.Search = new TSearchPage;
    pages.Monitor = new TMonitorPage;
    pages.Alarms = new TAlarmsPage;
    return pages;
}
