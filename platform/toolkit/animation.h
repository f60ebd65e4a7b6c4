// CAnimationUI: plays a picture strip frame by frame on a timer of the
// window. The strip holds the frames side by side, all of one width
// (the picture's width divided by the frame count); each frame is
// stretched over the control. Playing starts with StartAnim and stops with
// StopAnim; the frame stays where it stopped.
#pragma once

#include "platform/toolkit/control.h"

class CAnimationUI : public CControlUI {
 public:
  static constexpr UINT kFrameTimerId = 0x414E;

  ~CAnimationUI() override;

  std::string GetClass() const override;  // "AnimationUI"
  void* GetInterface(const std::string& name) override;  // "Animation"

  // A file or an image string; its source rectangle, if any, is replaced
  // by the frame's.
  const std::string& GetAnimationImage() const { return m_sImage; }
  void SetAnimationImage(const std::string& image);
  int GetFrameCount() const { return m_nFrames; }
  void SetFrameCount(int frames);  // at least 1
  UINT GetElapse() const { return m_uElapse; }
  void SetElapse(UINT ms);  // time per frame, at least 1 ms

  void StartAnim();
  void StopAnim();
  bool IsPlaying() const { return m_bPlaying; }
  int GetCurrentFrame() const { return m_nCurrent; }
  void SetCurrentFrame(int frame);

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(cairo_t* hDC) override;
  // animimage, framecount, elapse, autoplay.
  void SetAttribute(const std::string& name, const std::string& value) override;

 private:
  void ArmTimer();

  std::string m_sImage;
  int m_nFrames = 1;
  UINT m_uElapse = 100;
  int m_nCurrent = 0;
  bool m_bPlaying = false;
};
