#include "libraries/LibraryManager.h"

#include "controls/LockingLayout.h"
#include "controls/MeasurementButton.h"
#include "controls/SpotLibraryListBox.h"
#include "texts/Translations.h"

LibraryManager::LibraryManager(QWidget* parent) : AwareContainer(parent) {
  resize(1408, 792);
  measureBtn = new MeasurementButton(this);
  measureBtn->setGeometry(20, 712, 1368, 60);
  measureBtn->MeasurementCaption = Translations::kClickToMeasureANewLibraryColor();
  LockingLayout::lock(measureBtn, LockingLayout::LockLeft | LockingLayout::LockRight | LockingLayout::LockBottom);

  libraryList = new SpotLibraryListBox(this);
  libraryList->setGeometry(20, 113, 285, 514);
  libraryList->UserCanEdit = true;
  libraryList->identifier = QStringLiteral("LibraryManager");
  LockingLayout::lock(libraryList, LockingLayout::LockLeft | LockingLayout::LockTop | LockingLayout::LockBottom);
}

bool LibraryManager::RequestedMeasurement() { return MeasurementButton::wasPressed == measureBtn; }

void LibraryManager::SetMeasurement(const cmSpectralSet&) {}

void LibraryManager::SetScan(const QList<cmSpectralSet>&) {}

void LibraryManager::remoteMeasurementCalled() { measureBtn->Tap(); }
