// Pixel conversion and picture fitting shared by the video backends.
#pragma once

#include <cstdint>

#include "video/backend.h"

struct VideoRect {
    int x, y;                   // top-left corner in destination pixels
    int width, height;          // pixels
};

int video_bytes_per_pixel(VideoPixelFormat format);

// One pixel as 0x00RRGGBB; 16-bit channels are widened by bit replication.
uint32_t video_pixel_to_xrgb8888(const void* pixel, VideoPixelFormat format);

// The whole frame as 0x00RRGGBB pixels, rows `dstPitch` bytes apart (0: tightly packed).
void video_frame_to_xrgb8888(const VideoFrame& frame, uint32_t* dst, int dstPitch = 0);

// The largest rectangle of the source's aspect ratio centred in the destination.
// An empty source or destination gives an empty rectangle.
VideoRect video_fit_rect(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

// Maps a destination point back into source pixels of a picture shown at `fit`,
// clamped to the picture.
void video_unfit_point(const VideoRect& fit, int srcWidth, int srcHeight, int* x, int* y);
