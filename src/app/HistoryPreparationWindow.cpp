#include "app/HistoryPreparationWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/OEMControl.h"
#include "texts/Translations.h"

HistoryPreparationWindow::HistoryPreparationWindow() {
  setObjectName(QStringLiteral("historyPreparation"));
  setWindowTitle(OEMControl::GetAppTitle());
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(Translations::kPreparingTheHistory());
  text->setWordWrap(true);
  layout->addWidget(text);
  mBar = new QProgressBar;
  mBar->setRange(0, 0);  // moving until the step tells how far it is
  layout->addWidget(mBar);
  resize(420, sizeHint().height());
}

void HistoryPreparationWindow::tell(int done, int total) {
  mBar->setRange(0, total);
  mBar->setValue(done);
}
