# Writes one video clip of the simulated server's picture host with GStreamer, whose plugins scripts/deps
# installs:
#   cmake -DGST_LAUNCH=<gst-launch-1.0> -DWIDTH=<w> -DHEIGHT=<h> -DBITRATE=<kbit/s> -DSOUND=ON|OFF
#         -DFRAMES=<n> -DOUTPUT=<file.mp4> -P make_clip.cmake
# Colour bars that scroll sideways at 25 frames a second, in H.264, with a quiet 440 Hz tone in AAC (none
# with SOUND OFF, as an animated GIF's video has none), in an MP4 whose index comes first, as a video host
# serves files for playback while they download. The file appears only once it is whole.
foreach(name GST_LAUNCH WIDTH HEIGHT BITRATE SOUND FRAMES OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "make_clip.cmake: ${name} is not set")
  endif()
endforeach()

set(partial "${OUTPUT}.part")
set(pipeline
    videotestsrc num-buffers=${FRAMES} pattern=smpte horizontal-speed=8
    ! video/x-raw,format=I420,width=${WIDTH},height=${HEIGHT},framerate=25/1
    ! x264enc bitrate=${BITRATE} speed-preset=ultrafast key-int-max=25
    ! mp4mux name=mux faststart=true ! filesink location=${partial})
if(SOUND)
  # 441 samples a buffer at 44.1 kHz: four buffers a frame, so the sound lasts exactly as long.
  math(EXPR buffers "${FRAMES} * 4")
  list(APPEND pipeline
       audiotestsrc num-buffers=${buffers} samplesperbuffer=441 freq=440 volume=0.2
       ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! avenc_aac ! mux.)
endif()

execute_process(COMMAND "${GST_LAUNCH}" -q ${pipeline} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT EXISTS "${partial}")
  file(REMOVE "${partial}")
  message(FATAL_ERROR "make_clip.cmake: gst-launch-1.0 could not write ${OUTPUT} (${result}): ${errors}\n"
                      "scripts/deps installs the GStreamer plugins it needs.")
endif()
file(RENAME "${partial}" "${OUTPUT}")
