<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AllSongsExport</name>
    <message>
        <source>Songs saved in &quot;%1&quot;: %2 of %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled before the rest.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 more songs failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupFlow</name>
    <message>
        <source>Back Up Into</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backups and library files (manifest.json *.%1 *.%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring... %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backing up... %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup could not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restored and verified. Songs stay as they are on the instrument.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup is complete:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The backup is incomplete: %n item(s) missing. What came is in
%1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The backup was stopped; what came is in
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupFolder</name>
    <message>
        <source>A backup folder &quot;%1&quot; is there already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; holds no readable manifest.json.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The manifest of &quot;%1&quot; is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a backup that stopped (its name ends in %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A file of it no longer matched the manifest.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no name inside the backup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A file of that name is there already</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The manifest cannot be written: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written to the disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup cannot take its name &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: changed since the backup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not in the manifest.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup is not complete.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BusyOverlay</name>
    <message>
        <source>Busy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectionStateWidget</name>
    <message>
        <source>Not Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceListWidget</name>
    <message>
        <source>Instruments</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceSelector</name>
    <message>
        <source>Instrument</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileTreeView</name>
    <message>
        <source>Folders</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileView</name>
    <message>
        <source>File Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; will be overwritten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive one from the instrument or load a file first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a library file and cannot be replaced.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HorizontalScrollBarButton</name>
    <message>
        <source>Scroll left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll right</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InstrumentBackup</name>
    <message>
        <source>There is no folder &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup has changed since it was made; nothing was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup holds no performance.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reading back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument kept a different performance; blocks that differ: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>performance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>song list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>song %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped before the second read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>performance: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>song list: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>song %1 (%2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the two reads differ at block %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the instrument sent no performance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Performance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the song could not be kept</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryProblemText</name>
    <message>
        <source>File load error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File save error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another file is being loaded or saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its path, or a name in it, is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name of this file cannot be read in the system&apos;s character encoding.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is a folder or a special file, not a library file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is too large to be a library file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not a library file, or it is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The performance in it is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file cannot be written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A file of that name exists already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder cannot be written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is a link to a file that does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no performance to save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument&apos;s performance did not arrive; nothing was saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its name has nothing before .%1, or it starts with a dot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its name holds a character a library file name may not hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its name is too long (at most %1 bytes).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its name does not end in .%1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainTabView</name>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Song
Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelEditor</name>
    <message>
        <source>Auto Sync is now off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
%2 kB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending... %1 kB of %2 kB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receiving... %1 kB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receiving...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to quit this app?
Unsaved data will be lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelMemAPI</name>
    <message>
        <source>The instrument did not answer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rest of the instrument&apos;s answer did not come in time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument sent a damaged message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument refused the write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument&apos;s answers came out of order.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The request could not be written to the instrument.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to the instrument closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes from the instrument were lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument&apos;s answer was incomplete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No instrument is selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument is offline.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument is not ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument sent no data for this song.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The transfer failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file names the instrument &quot;%1&quot;, which is not connected, so no instrument is chosen now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument was busy, so the performance was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument was not ready, so the performance was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Sync is now off.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelParameters</name>
    <message>
        <source>Time out error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The performance is damaged and was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Song import error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Busy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware version error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port open error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file was previously saved by a newer version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PerformanceRecallView</name>
    <message>
        <source>Performance Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Sync</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Received at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> *</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PerformanceSendReceiveButton</name>
    <message>
        <source>Send to instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive from instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sends the performance from the computer to the instrument.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receives the instrument&apos;s current performance into the computer.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Firmware Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back Up...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back up the performance and every song into a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a backed-up performance back to the instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>© The Quorvane developers • GPL-3.0-or-later</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SongFileCopy</name>
    <message>
        <source>&quot;%1&quot; cannot be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The exported song file cannot be read: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The exported song file is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link to a file that does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder or a special file, not a file to replace.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No free name for &quot;%1&quot; is left in the folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder cannot be written to.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SongImportView</name>
    <message>
        <source>Standard MIDI Files (*.mid)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No songs on the instrument.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Song List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Song List (F5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The song could not be exported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in &amp;Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Song Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export All Songs...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Song As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The song could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export All Songs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The songs could not be exported.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SongItemListView</name>
    <message>
        <source>Songs</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SortSelector</name>
    <message>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
