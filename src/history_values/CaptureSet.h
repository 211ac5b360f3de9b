#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <memory>
#include <optional>
#include <vector>

namespace T7NApp {

// Capture ids in the form QVDPortal::JobCaptureID gives them (8-4-4-4-12 lower-case hexadecimal
// digits), each held as its 16 bytes, in order. The counts of the search page keep the portal's
// captures of up to a hundred thousand jobs and make a new set at every collection: as strings in
// a hash they took some 13 MB in 100,000 small pieces; so they take 1.6 MB in one block. Copies
// share one unchangeable whole and may pass between threads.
class CaptureSet {
public:
  // One capture id as its 16 bytes, in the order of its text.
  struct Capture {
    quint64 high = 0;
    quint64 low = 0;
    auto operator<=>(const Capture&) const = default;
    // None for a text in any other form.
    static std::optional<Capture> of(QStringView text);
  };

  class Builder {
  public:
    // A text in any other form is passed over: no capture id has it, so none could match it.
    void insert(QStringView capture);
    // The other's captures joined to these, as if inserted here.
    void insert(Builder&& other);
    CaptureSet finish() &&;

  private:
    std::vector<Capture> mCaptures;
  };

  bool isEmpty() const { return !mCaptures; }
  qsizetype size() const { return mCaptures ? qsizetype(mCaptures->size()) : 0; }
  // Whether the text is one of the capture ids, exactly as written: another spelling of one
  // (capitals, braces, no hyphens) is not.
  bool contains(QStringView capture) const;
  bool contains(const Capture& capture) const;
  friend bool operator==(const CaptureSet& a, const CaptureSet& b);

private:
  using Captures = std::vector<Capture>;
  std::shared_ptr<const Captures> mCaptures;  // none when empty
};

}  // namespace T7NApp
