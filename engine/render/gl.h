#pragma once
// OpenGL entry points. The GL library exports every core function, for GLX and EGL contexts alike,
// so we call them directly and need no loader.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
