/* A scene's say in how the e-paper panel is refreshed: C, so that scene.h
 * and a scene written in C can both include it.
 *
 * A scene that wants to choose its refreshes defines
 *
 *   extern "C" int mono_scene_refresh(int tick, MonoRefresh* what);
 *
 * which the preview calls after each mono_scene_draw. On entry *what holds
 * the refresh the preview would make on its own (its kind and rectangle, see
 * default_refresh in preview/panel/panel.h). The scene returns the kind it
 * wants (returning what->kind keeps the preview's choice) and, for a partial
 * refresh, leaves the rectangle to refresh in what->x, y, w, h, in panel
 * pixels. what->kind is not read back: the returned value is the kind.
 *
 * The preview checks the answer (check_request in panel.h): a kind other than
 * the three below is refused with one line on standard error and nothing is
 * refreshed; a rectangle reaching outside the panel is cut to it, and one that
 * is empty after that (w or h 0 or negative, or wholly outside) means no
 * refresh. The rectangle of a full refresh is not read: it is the whole panel.
 */
#ifndef MONO_PREVIEW_PANEL_REFRESH_H
#define MONO_PREVIEW_PANEL_REFRESH_H

#ifdef __cplusplus
extern "C" {
#endif

enum MonoRefreshKind {
  mono_refresh_none = 0,   /* the panel keeps what it shows */
  mono_refresh_full = 1,   /* the whole panel, flashing, clearing every ghost */
  mono_refresh_partial = 2 /* the pixels in the rectangle, without flashing */
};

typedef struct MonoRefresh {
  int kind; /* a MonoRefreshKind */
  int x;    /* the rectangle's left column */
  int y;    /* its top row */
  int w;    /* its width in pixels */
  int h;    /* its height in pixels */
} MonoRefresh;

#ifdef __cplusplus
}
#endif

#endif
