#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <memory>
#include <vector>

namespace T7NApp {

// Capture ids in the form QVDPortal::JobCaptureID gives them (8-4-4-4-12 lower-case hexadecimal
// digits), each held as its 16 bytes, in order. The counts of the search page keep the portal's
// captures of up to a hundred thousand jobs and make a new set at every collection: as strings in
// a hash they took some 13 MB in 100,000 small pieces; so they take 1.6 MB in one block. Copies
// share one unchangeable whole and may pass between threads.
class CaptureSet {
public:
  class Builder {
  public:
    // A text in any other form is passed over: no capture id has it, so none could match it.
    void insert(QStringView capture);
    // The other's captures joined to these, as if inserted here.
    void insert(Builder&& other);
    CaptureSet finish() &&;

  private:
    friend class CaptureSet;
    struct Capture {
      quint64 high = 0;
      quint64 low = 0;
      auto operator<=>(const Capture&) const = default;
    };
    static bool parse(QStringView text, Capture& capture);
    std::vector<Capture> mCaptures;
  };

  bool isEmpty() const { return !mCaptures; }
  qsizetype size() const { return mCaptures ? qsizetype(mCaptures->size()) : 0; }
  // Whether the text is one of the capture ids, exactly as written: another spelling of one
  // (capitals, braces, no hyphens) is not.
  bool contains(QStringView capture) const;
  friend bool operator==(const CaptureSet& a, const CaptureSet& b);

private:
  using Captures = std::vector<Builder::Capture>;
  std::shared_ptr<const Captures> mCaptures;  // none when empty
};

}  // namespace T7NApp
