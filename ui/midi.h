// CMidi: plays a list of sound files one after another and tells its owner
// window how far it has got. Despite the name it plays recorded audio (WAV,
// Ogg and whatever else the audio back end reads).
//
// While an item plays, every poll posts kMsgProgress (0x7F1) with wParam the
// item's 1-based position in the list and lParam the player; once the list
// is through, kMsgListEnded (0x7F0) with wParam 0 and lParam the player,
// exactly once for a non-empty list, even when no item could be played. An
// empty list posts nothing. An item ends when the back end reports its end
// of stream or an error, not when its position reaches its length. Empty
// paths, and files the back end refuses outright, are passed over wherever
// they stand in the list. Stop before the list is through posts nothing.
//
// UI thread only: the polls are ticks of the shared timer table (ZTimer),
// and the messages are posted, never sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/audio_player.h"
#include "platform/win/types.h"
#include "shell/ztimer.h"

class CMidi final : public ITimer {
 public:
  static constexpr UINT kMsgProgress = 0x7F1;
  static constexpr UINT kMsgListEnded = 0x7F0;

  // Plays through the GStreamer back end.
  CMidi();
  // Plays through the given back end (tests script one).
  explicit CMidi(std::unique_ptr<desktop::IAudioPlayer> backend);
  // Closes the item that plays and stops polling; posts nothing.
  ~CMidi();
  CMidi(const CMidi&) = delete;
  CMidi& operator=(const CMidi&) = delete;

  // Replaces the list (whatever played before stops without a message),
  // keeps the owner, the poll interval and the caller's text, and starts
  // the first item that plays.
  void PlayList(HWND owner, int pollMs, const std::vector<std::string>& files, const std::string& userText);
  // Closes the current item and stops polling. Posts kMsgListEnded only
  // when the list is through and that has not been told yet.
  void Stop();

  // The text the caller gave PlayList (the pages give the submission id).
  const std::string& GetUserText() const { return m_sUserText; }
  // 0-based position of the item that plays (or the count once through).
  int GetIndex() const { return m_nIndex; }
  int GetCount() const { return static_cast<int>(m_Files.size()); }
  bool IsPlaying() const { return m_Timer.nTimerId != 0; }

  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

 private:
  // Starts the item at the index, passing over the ones that cannot play;
  // when none is left, ends the list. True when an item plays.
  bool PlayNext();
  void OnPoll();

  std::unique_ptr<desktop::IAudioPlayer> m_pBackend;
  std::vector<std::string> m_Files;
  int m_nIndex = 0;
  int m_nPollMs = 0;
  HWND m_hOwner = nullptr;
  std::string m_sUserText;
  // The list-ended message is owed: set by PlayList, cleared once posted.
  bool m_bEndOwed = false;
  ZTimer m_Timer{this};
};
