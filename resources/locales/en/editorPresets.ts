<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>editorPresets</name>
    <message>
        <source>tag_video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>tag_hd</source>
        <translation>HD video</translation>
    </message>
    <message>
        <source>tag_web</source>
        <translation>Web</translation>
    </message>
    <message>
        <source>tag_audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>preset_mp4_h264_project</source>
        <translation>MP4 (H.264, AAC), project size</translation>
    </message>
    <message>
        <source>preset_mkv_h264_project</source>
        <translation>MKV (H.264, AAC), project size</translation>
    </message>
    <message>
        <source>preset_mov_h264_project</source>
        <translation>MOV (H.264, AAC), project size</translation>
    </message>
    <message>
        <source>preset_avi_mpeg4_project</source>
        <translation>AVI (MPEG-4, MP3), project size</translation>
    </message>
    <message>
        <source>preset_mp4_h264_720p</source>
        <translation>MP4 HD 720p (H.264, AAC)</translation>
    </message>
    <message>
        <source>preset_mp4_h264_1080p</source>
        <translation>MP4 Full HD 1080p (H.264, AAC)</translation>
    </message>
    <message>
        <source>preset_webm_vp9_project</source>
        <translation>WebM (VP9, Opus), project size</translation>
    </message>
    <message>
        <source>preset_mp4_h264_480p</source>
        <translation>MP4 480p for the web (H.264, AAC)</translation>
    </message>
    <message>
        <source>preset_mp3_192</source>
        <translation>MP3 audio, 192 kbps</translation>
    </message>
    <message>
        <source>preset_m4a_aac_192</source>
        <translation>M4A audio (AAC), 192 kbps</translation>
    </message>
    <message>
        <source>preset_wav_pcm16</source>
        <translation>WAV audio, 16-bit PCM</translation>
    </message>
    <message>
        <source>preset_flac</source>
        <translation>FLAC audio, lossless</translation>
    </message>
    <message>
        <source>preset_ogg_vorbis</source>
        <translation>OGG audio (Vorbis)</translation>
    </message>
</context>
</TS>
