<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>editorModel</name>
    <message><source>category_basic</source><translation>Grundlegend</translation></message>
    <message><source>category_artistic</source><translation>Künstlerisch</translation></message>
    <message><source>title_ribbon</source><translation>Band</translation></message>
</context>
</TS>
