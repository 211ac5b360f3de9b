#pragma once

#include <QPointer>
#include <QWidget>

// A page waiting for the portal: the portal client waits in a local event loop, in which a
// second press must find nothing to press and a reading that arrives must not change the library
// in the middle of the change. The page is disabled and marked busy (the mark is the page's own
// flag, which its reading handler asks) for the wait, and both are put back as they were
// however the wait ends: a page disabled only through a window around it is enabled again of
// its own, to follow that window.
class PortalWait {
public:
  explicit PortalWait(QWidget* page, bool* busy = nullptr)
      : mPage(page), mBusy(busy), mWasEnabled(page && !page->testAttribute(Qt::WA_ForceDisabled)),
        mWasBusy(busy && *busy) {
    if (page) page->setEnabled(false);
    if (busy) *busy = true;
  }
  ~PortalWait() {
    // The mark belongs to the page: a page gone takes it along.
    if (!mPage) return;
    if (mBusy) *mBusy = mWasBusy;
    mPage->setEnabled(mWasEnabled);
  }
  PortalWait(const PortalWait&) = delete;
  PortalWait& operator=(const PortalWait&) = delete;

private:
  QPointer<QWidget> mPage;
  bool* mBusy;
  bool mWasEnabled, mWasBusy;
};
