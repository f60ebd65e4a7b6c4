/*
 * Steps through a list of files on one back end. PlayNext opens the next file that plays and
 * starts the poll timer. Each poll reports progress and moves on when the back end reports the
 * end. Stop posts the end-of-list message once, and only when the index has passed the last item.
 */
#include "ui/midi.h"

#include <utility>

#include "platform/win/message.h"

CMidi::CMidi() : CMidi(std::make_unique<desktop::AudioPlayer>()) {}

CMidi::CMidi(std::unique_ptr<desktop::IAudioPlayer> backend) : m_pBackend(std::move(backend)) {}

CMidi::~CMidi() {
  m_bEndOwed = false;
  Stop();
}

void CMidi::PlayList(HWND owner, int pollMs, const std::vector<std::string>& files, const std::string& userText) {
  // What played before ends quietly: its owner asked for a new list.
  m_bEndOwed = false;
  // Runs with nothing owed, so the old list ends silently.
  Stop();
  m_hOwner = owner;
  m_nPollMs = pollMs;
  m_Files = files;
  m_nIndex = 0;
  m_sUserText = userText;
  m_bEndOwed = !m_Files.empty();
  PlayNext();
}

void CMidi::Stop() {
  if (m_pBackend) m_pBackend->Close();
  if (m_Timer.nTimerId) m_Timer.KillTimer();
  m_Timer.pOwner = this;  // KillTimer forgets the owner
  // The index reaches the count only after every item has been played or passed over.
  if (m_bEndOwed && m_nIndex >= GetCount()) {
    m_bEndOwed = false;
    win::PostMessage(m_hOwner, kMsgListEnded, 0, reinterpret_cast<LPARAM>(this));
  }
}

bool CMidi::PlayNext() {
  while (m_nIndex < GetCount()) {
    const std::string& path = m_Files[m_nIndex];
    if (!path.empty() && m_pBackend && m_pBackend->Open(path) && m_pBackend->Play()) {
      // The interval is at least 1 ms.
      if (!m_Timer.nTimerId) m_Timer.SetTimer(static_cast<UINT>(m_nPollMs > 0 ? m_nPollMs : 1));
      return true;
    }
    // Nothing to hear here: the next one, without a poll for this one.
    if (m_pBackend) m_pBackend->Close();
    ++m_nIndex;
  }
  Stop();
  return false;
}

void CMidi::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId != 0 && timerId == m_Timer.nTimerId) OnPoll();
}

void CMidi::OnPoll() {
  // Progress is posted before the end is checked, so every poll of an item reports it.
  win::PostMessage(m_hOwner, kMsgProgress, static_cast<WPARAM>(m_nIndex + 1), reinterpret_cast<LPARAM>(this));
  if (!m_pBackend || !m_pBackend->HasEnded()) return;
  m_pBackend->Close();
  ++m_nIndex;
  PlayNext();
}
