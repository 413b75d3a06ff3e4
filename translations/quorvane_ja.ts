<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AllSongsExport</name>
    <message>
        <source>Songs saved in &quot;%1&quot;: %2 of %3.</source>
        <translation>「%1」に保存したソング：%3曲中%2曲。</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>中断しました：%1</translation>
    </message>
    <message>
        <source>Cancelled before the rest.</source>
        <translation>残りのソングはキャンセルしました。</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>「%1」：%2</translation>
    </message>
    <message>
        <source>%1 more songs failed.</source>
        <translation>ほかに%1曲が失敗しました。</translation>
    </message>
</context>
<context>
    <name>BackupCommands</name>
    <message>
        <source>%1: %2</source>
        <extracomment>Backup progress: %1 the step (&quot;song 12 of 40&quot;), %2 the song&apos;s name
----------
%1 the backup&apos;s folder in quotes, %2 what is wrong with one of its files</extracomment>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>Stopped. What was backed up is kept in %1; to finish it: quorvane-cli backup --resume %1</source>
        <extracomment>%1 the backup&apos;s folder in quotes</extracomment>
        <translation>中止しました。取得できた分は %1 にあります。完了するには：quorvane-cli backup --resume %1</translation>
    </message>
    <message>
        <source>The backup is incomplete; what it has is in %1, and quorvane-cli backup --resume fetches the rest.</source>
        <extracomment>%1 the backup&apos;s folder in quotes</extracomment>
        <translation>バックアップは不完全です。取得できた分は %1 にあります。残りは quorvane-cli backup --resume で取得できます。</translation>
    </message>
    <message>
        <source>Every file matches the manifest.</source>
        <translation>すべてのファイルがマニフェストと一致しています。</translation>
    </message>
    <message>
        <source>No instrument online; its performance was not compared.</source>
        <translation>オンラインの楽器がないため、パフォーマンスは照合していません。</translation>
    </message>
    <message>
        <source>The instrument&apos;s performance is not the one in the backup; blocks that differ: %1.</source>
        <extracomment>%1 the blocks&apos; addresses: &quot;31 05 00, 31 06 00&quot;</extracomment>
        <translation>楽器のパフォーマンスがバックアップのものと異なります。異なるブロック：%1。</translation>
    </message>
    <message>
        <source>The instrument holds the backup&apos;s performance.</source>
        <translation>楽器のパフォーマンスはバックアップのものと一致しています。</translation>
    </message>
    <message>
        <source>The backup %1 holds no performance.</source>
        <translation>バックアップ %1 にパフォーマンスが含まれていません。</translation>
    </message>
    <message>
        <source>Restored and verified. Songs stay as they are on the instrument: the instrument takes no songs back.</source>
        <translation>リストアして確認しました。ソングは楽器に書き戻せないため、楽器のソングはそのままです。</translation>
    </message>
</context>
<context>
    <name>BackupFlow</name>
    <message>
        <source>Back Up Into</source>
        <translation>バックアップ先</translation>
    </message>
    <message>
        <source>Restore From</source>
        <translation>リストア元</translation>
    </message>
    <message>
        <source>Backups and library files (manifest.json *.%1 *.%2)</source>
        <translation>バックアップとライブラリーファイル (manifest.json *.%1 *.%2)</translation>
    </message>
    <message>
        <source>Restoring... %1</source>
        <translation>リストア: %1</translation>
    </message>
    <message>
        <source>Backing up... %1</source>
        <translation>バックアップ: %1</translation>
    </message>
    <message>
        <source>The backup could not start.</source>
        <translation>バックアップを開始できませんでした。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Nothing was restored.</source>
        <translation>リストアは行われませんでした。</translation>
    </message>
    <message>
        <source>Restored and verified. Songs stay as they are on the instrument.</source>
        <translation>リストアして確認しました。楽器のソングはそのままです。</translation>
    </message>
    <message>
        <source>The backup is complete:
%1</source>
        <translation>バックアップが完了しました：
%1</translation>
    </message>
    <message numerus="yes">
        <source>The backup is incomplete: %n item(s) missing. What came is in
%1</source>
        <translation>
            <numerusform>バックアップは不完全です。%n件の項目が欠けています。取得できた分の保存先：
%1</numerusform>
        </translation>
    </message>
    <message>
        <source>The backup was stopped; what came is in
%1</source>
        <translation>バックアップを中止しました。取得できた分の保存先：
%1</translation>
    </message>
    <message>
        <source>The backup failed.</source>
        <translation>バックアップに失敗しました。</translation>
    </message>
</context>
<context>
    <name>BackupFolder</name>
    <message>
        <source>A backup folder &quot;%1&quot; is there already.</source>
        <translation>バックアップフォルダー「%1」はすでに存在します。</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made: %2.</source>
        <translation>フォルダー「%1」を作成できません：%2。</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; holds no readable manifest.json.</source>
        <translation>フォルダー「%1」に読み取れる manifest.json がありません。</translation>
    </message>
    <message>
        <source>The manifest of &quot;%1&quot; is damaged.</source>
        <translation>「%1」のマニフェストが壊れています。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a backup that stopped (its name ends in %2).</source>
        <translation>「%1」は中止したバックアップではありません（中止したバックアップの名前は %2 で終わります）。</translation>
    </message>
    <message>
        <source>A file of it no longer matched the manifest.</source>
        <translation>ファイルの一つがマニフェストと一致しなくなっていました。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no name inside the backup.</source>
        <translation>「%1」はバックアップ内の名前ではありません。</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made.</source>
        <translation>フォルダー「%1」を作成できません。</translation>
    </message>
    <message>
        <source>A file of that name is there already</source>
        <translation>同じ名前のファイルがすでに存在します</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written: %2.</source>
        <translation>「%1」を書き込めません：%2。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read back.</source>
        <translation>書き込んだ「%1」を読み出せません。</translation>
    </message>
    <message>
        <source>The manifest cannot be written: %1.</source>
        <translation>マニフェストを書き込めません：%1。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written to the disk.</source>
        <translation>「%1」をディスクに書き込めませんでした。</translation>
    </message>
    <message>
        <source>The backup cannot take its name &quot;%1&quot;: %2.</source>
        <translation>バックアップに名前「%1」を付けられません：%2。</translation>
    </message>
    <message>
        <source>%1: missing.</source>
        <translation>%1：ありません。</translation>
    </message>
    <message>
        <source>%1: changed since the backup.</source>
        <translation>%1：バックアップ後に変更されています。</translation>
    </message>
    <message>
        <source>%1: not in the manifest.</source>
        <translation>%1：マニフェストにありません。</translation>
    </message>
    <message>
        <source>The backup is not complete.</source>
        <translation>バックアップが完了していません。</translation>
    </message>
    <message>
        <source>The backup has changed since it was made; nothing was sent. %1</source>
        <extracomment>%1 the first file that changed: &quot;songs/07 Twice.mid: changed since the backup.&quot;</extracomment>
        <translation>バックアップは作成後に変更されているため、何も送信していません。%1</translation>
    </message>
</context>
<context>
    <name>BusyOverlay</name>
    <message>
        <source>Busy</source>
        <translation>処理中</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>停止中...</translation>
    </message>
</context>
<context>
    <name>CliArguments</name>
    <message>
        <source>List the device entries: INDEX&lt;TAB&gt;NAME.</source>
        <translation>デバイスの一覧を表示します：INDEX&lt;TAB&gt;NAME。</translation>
    </message>
    <message>
        <source>Connect and show the link state, firmware and message.</source>
        <translation>接続してリンク状態・ファームウェア・メッセージを表示します。</translation>
    </message>
    <message>
        <source>Receive the instrument&apos;s performance into a new library
file. --overwrite replaces an existing file; --verify
receives it twice and saves it only when both agree.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>楽器のパフォーマンスを新規ライブラリーファイルに受信します。
--overwrite で既存のファイルを置き換えます。
--verify で2回受信し、両方が一致したときだけ保存します。</translation>
    </message>
    <message>
        <source>Send the performance of a library file to the instrument;
--verify reads it back and compares it with what was sent.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>ライブラリーファイルのパフォーマンスを楽器へ送信します。
--verify で読み出して、送信した内容と照合します。</translation>
    </message>
    <message>
        <source>List the instrument&apos;s songs: NUMBER&lt;TAB&gt;DATE&lt;TAB&gt;NAME.
ORDER: name (default), name-desc, date (newest first),
date-asc, number, number-desc.</source>
        <extracomment>--help, a command&apos;s lines within 60 columns; the sort orders (name, ...) are typed as they stand</extracomment>
        <translation>楽器のソングを一覧表示します：NUMBER&lt;TAB&gt;DATE&lt;TAB&gt;NAME。
ORDER：name（既定）、name-desc、date（新しい順）、
date-asc、number、number-desc。</translation>
    </message>
    <message>
        <source>Export a song as a Standard MIDI File into DIR
(default: the current folder); prints the path.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>ソングをスタンダードMIDIファイルとしてエクスポートします。
保存先は DIR（既定：現在のフォルダー）。パスを出力します。</translation>
    </message>
    <message>
        <source>Export every song; prints one path per line.</source>
        <translation>全ソングをエクスポートし、1行に1つずつパスを出力します。</translation>
    </message>
    <message>
        <source>Show what a library file holds.</source>
        <translation>ライブラリーファイルの内容を表示します。</translation>
    </message>
    <message>
        <source>Convert a captured song dump into a Standard MIDI File;
IN.syx may be - for standard input.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>記録したソングダンプをスタンダードMIDIファイルに変換します。
IN.syx に - を指定すると標準入力から読み込みます。</translation>
    </message>
    <message>
        <source>Back up the performance and every song into a new folder
&quot;DEVICE Backup DATE TIME&quot; in DIR (default: the current
folder), named so only once whole; prints its path.</source>
        <extracomment>--help, a command&apos;s lines within 60 columns; the folder&apos;s name is English: &quot;DEVICE Backup DATE TIME&quot;</extracomment>
        <translation>パフォーマンスと全ソングを新しいフォルダーにバックアップし、
パスを出力します。場所は DIR（既定：現在のフォルダー）。
名前は完成した時点で「DEVICE Backup DATE TIME」になります。</translation>
    </message>
    <message>
        <source>Fetch what a stopped or incomplete backup lacks.</source>
        <translation>中止した、または不完全なバックアップの不足分を取得します。</translation>
    </message>
    <message>
        <source>Check every file of a backup against its manifest and,
with an instrument online, its performance against it.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>バックアップの全ファイルをマニフェストと照合し、楽器が
オンラインなら、そのパフォーマンスとも照合します。</translation>
    </message>
    <message>
        <source>Send a backup&apos;s performance, read it back and compare.
Songs cannot be written back to the instrument.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>バックアップのパフォーマンスを送信し、読み出して照合します。
ソングは楽器に書き戻せません。</translation>
    </message>
    <message>
        <source>no argument</source>
        <extracomment>Stands for what a command expects: &quot;&quot;-x&quot; is not an option; no argument expected&quot;</extracomment>
        <translation>なし</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an option; %2 expected (put -- before it if it is meant as one). %3</source>
        <extracomment>%1 the argument as typed, %2 what the command takes there (FILE.QLB, or &quot;no argument&quot;), %3 &quot;Usage: quorvane-cli&quot; and the command&apos;s synopsis</extracomment>
        <translation>「%1」はオプションではありません。受け付ける引数：%2（オプションなら前に -- を付けてください）。%3</translation>
    </message>
    <message>
        <source>Command-line companion for the VESPERA synthesizer.</source>
        <translation>VESPERA シンセサイザー用のコマンドラインツールです。</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>コマンド:</translation>
    </message>
    <message>
        <source>Existing files are never overwritten, except by receive --overwrite and OUT.mid, which
are replaced only once the new file is complete. A received performance is kept with
device number 0 in its bulk dumps, as the program addresses the instrument, so that send
takes back whatever receive saved. Put -- before an argument that starts with -.</source>
        <extracomment>--help, a paragraph of its own lines</extracomment>
        <translation>既存のファイルは上書きしません。例外は receive --overwrite と OUT.mid で、
いずれも新しいファイルが完成してから置き換えます。受信したパフォーマンスは、
バルクダンプ内のデバイス番号を、このプログラムが楽器に使う 0 にして保存するため、
receive で保存したものは send で戻せます。- で始まる引数の前には -- を付けてください。</translation>
    </message>
    <message>
        <source>Every command accepts --virtual-instrument[=FOLDER], which adds the virtual instrument
(built-in, or with the content of FOLDER) to the device list.</source>
        <extracomment>--help, a paragraph of its own lines</extracomment>
        <translation>どのコマンドも --virtual-instrument[=FOLDER] を受け付け、仮想楽器（内蔵のもの、
または FOLDER の内容によるもの）をデバイス一覧に追加します。</translation>
    </message>
    <message>
        <source>Exit status: 0 success, 1 failure (one line on standard error), 2 usage error,
3 backup incomplete (the missing items and why on standard error), 130 interrupted.</source>
        <extracomment>--help, a paragraph of its own lines</extracomment>
        <translation>終了ステータス: 0 成功、1 失敗（標準エラーに1行）、2 使い方の誤り、
3 バックアップが不完全（欠けた項目とその理由を標準エラーに出力）、130 中断。</translation>
    </message>
    <message>
        <source>The device to use (default: the one chosen last in Quorvane).</source>
        <translation>使うデバイス（既定：Quorvane で最後に選んだもの）。</translation>
    </message>
    <message>
        <source>Order of the song list.</source>
        <translation>ソングリストの並び順。</translation>
    </message>
    <message>
        <source>Song number in the dump (default: the first song&apos;s).</source>
        <translation>ダンプ内のソング番号（既定：最初のソング）。</translation>
    </message>
    <message>
        <source>Keep the connection open.</source>
        <translation>接続を開いたままにします。</translation>
    </message>
    <message>
        <source>One of the commands above.</source>
        <translation>上記のコマンドのいずれか。</translation>
    </message>
    <message>
        <source>export-song: every song.</source>
        <translation>export-song：すべてのソング。</translation>
    </message>
    <message>
        <source>receive: replace an existing file.</source>
        <translation>receive：既存のファイルを置き換えます。</translation>
    </message>
    <message>
        <source>receive: receive twice and save only when both agree.</source>
        <translation>receive：2回受信し、一致したときだけ保存します。</translation>
    </message>
    <message>
        <source>backup: finish a backup that stopped.</source>
        <translation>backup：中止したバックアップを完了します。</translation>
    </message>
    <message>
        <source>No command given.</source>
        <translation>コマンドが指定されていません。</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation>「%1」は不明なコマンドです。</translation>
    </message>
    <message>
        <source>The option --%1 belongs to the %2 command.</source>
        <extracomment>%1 an option&apos;s name, %2 a command&apos;s name, both as typed</extracomment>
        <translation>オプション --%1 は %2 コマンド用です。</translation>
    </message>
    <message>
        <source>The option --device needs a device name or index.</source>
        <translation>オプション --device にはデバイス名かインデックスが必要です。</translation>
    </message>
    <message>
        <source>Unknown sort order &quot;%1&quot;.</source>
        <translation>「%1」は不明な並び順です。</translation>
    </message>
    <message>
        <source>The song number must be 0 to %1.</source>
        <translation>ソング番号は 0～%1 で指定してください。</translation>
    </message>
    <message>
        <source>The hold time must be 0 to %1 seconds.</source>
        <translation>保持時間は 0～%1 秒で指定してください。</translation>
    </message>
    <message>
        <source>Usage: quorvane-cli %1</source>
        <extracomment>%1 a command&apos;s synopsis as typed: &quot;convert-syx IN.syx OUT.mid [--song N]&quot;</extracomment>
        <translation>使い方: quorvane-cli %1</translation>
    </message>
</context>
<context>
    <name>ConnectionStateWidget</name>
    <message>
        <source>Not Ready</source>
        <translation>準備中</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>オンライン</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>オフライン</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>Interrupted.</source>
        <translation>中断しました。</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>%1 the message (&quot;File load error.&quot;), %2 the file&apos;s name in quotes</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 %2: %3</source>
        <extracomment>%1 the message (&quot;File load error.&quot;), %2 the file&apos;s name in quotes, %3 why, a sentence</extracomment>
        <translation>%1 %2：%3</translation>
    </message>
    <message>
        <source>There is no folder %1.</source>
        <translation>フォルダー %1 がありません。</translation>
    </message>
    <message>
        <source>The folder %1 cannot be written to.</source>
        <translation>フォルダー %1 に書き込めません。</translation>
    </message>
</context>
<context>
    <name>DeviceListWidget</name>
    <message>
        <source>Instruments</source>
        <translation>楽器一覧</translation>
    </message>
</context>
<context>
    <name>DeviceSelector</name>
    <message>
        <source>Instrument</source>
        <translation>楽器</translation>
    </message>
</context>
<context>
    <name>FileCommands</name>
    <message>
        <source>quorvane-cli: %1 %2</source>
        <extracomment>%1 what is wrong, a sentence; %2 &quot;Usage: quorvane-cli&quot; and the command&apos;s synopsis</extracomment>
        <translation>quorvane-cli: %1 %2</translation>
    </message>
    <message>
        <source>there is no folder %1</source>
        <extracomment>Why a file cannot be written, after &quot;Cannot write &quot;song.mid&quot;: &quot;; %1 a folder in quotes</extracomment>
        <translation>フォルダー %1 がありません</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 はフォルダーではありません</translation>
    </message>
    <message>
        <source>the folder cannot be written to</source>
        <translation>フォルダーに書き込めません</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <extracomment>%1 the file&apos;s name in quotes, %2 why (&quot;the disk is full&quot;)</extracomment>
        <translation>%1 を書き込めません：%2。</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>ディスクがいっぱいです</translation>
    </message>
    <message>
        <source>Cannot read standard input.</source>
        <translation>標準入力を読み取れません。</translation>
    </message>
    <message>
        <source>Cannot read %1: %2.</source>
        <extracomment>%1 the file&apos;s name in quotes, %2 why (&quot;no such file&quot;)</extracomment>
        <translation>%1 を読み取れません：%2。</translation>
    </message>
    <message>
        <source>The output file name is empty.</source>
        <translation>出力ファイル名が空です。</translation>
    </message>
    <message>
        <source>The output is the same file as the input.</source>
        <translation>出力先が入力と同じファイルです。</translation>
    </message>
    <message>
        <source>No song data found for song %1.</source>
        <translation>ソング %1 のデータが見つかりません。</translation>
    </message>
    <message>
        <source>No song data found.</source>
        <translation>ソングデータが見つかりません。</translation>
    </message>
    <message>
        <source>The song data is incomplete.</source>
        <translation>ソングデータが不完全です。</translation>
    </message>
    <message>
        <source>Cannot read %1.</source>
        <translation>%1 を読み取れません。</translation>
    </message>
</context>
<context>
    <name>FileTreeView</name>
    <message>
        <source>Folders</source>
        <translation>フォルダー</translation>
    </message>
</context>
<context>
    <name>FileView</name>
    <message>
        <source>File Name:</source>
        <translation>ファイル名:</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>場所:</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>場所</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>読み込み</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Folder not found.</source>
        <translation>フォルダーが見つかりません。</translation>
    </message>
    <message>
        <source>File not found.</source>
        <translation>ファイルが見つかりません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; will be overwritten.</source>
        <translation>「%1」は上書きされます。</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>上書き</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Receive one from the instrument or load a file first.</source>
        <translation>先に楽器から受信するか、ファイルを読み込んでください。</translation>
    </message>
    <message>
        <source>Invalid file name.</source>
        <translation>ファイル名が正しくありません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a library file and cannot be replaced.</source>
        <translation>「%1」はライブラリーファイルではないため、置き換えられません。</translation>
    </message>
</context>
<context>
    <name>HorizontalScrollBarButton</name>
    <message>
        <source>Scroll left</source>
        <translation>左へスクロール</translation>
    </message>
    <message>
        <source>Scroll right</source>
        <translation>右へスクロール</translation>
    </message>
</context>
<context>
    <name>InputFile</name>
    <message>
        <source>no such file</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>アクセス権がありません</translation>
    </message>
    <message>
        <source>a part of the path is not a folder</source>
        <translation>パスの途中にフォルダーでないものがあります</translation>
    </message>
    <message>
        <source>too many links</source>
        <translation>リンクが多すぎます</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>名前が長すぎます</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>ファイル名がありません</translation>
    </message>
    <message>
        <source>a folder, not a file</source>
        <translation>ファイルではなくフォルダーです</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>too large (more than %1 MB)</source>
        <translation>大きすぎます（%1 MB 超）</translation>
    </message>
    <message>
        <source>too large (more than %1 kB)</source>
        <translation>大きすぎます（%1 kB 超）</translation>
    </message>
</context>
<context>
    <name>InstrumentBackup</name>
    <message>
        <source>There is no folder &quot;%1&quot;.</source>
        <translation>フォルダー「%1」がありません。</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be written to.</source>
        <translation>フォルダー「%1」に書き込めません。</translation>
    </message>
    <message>
        <source>The backup holds no performance.</source>
        <translation>バックアップにパフォーマンスが含まれていません。</translation>
    </message>
    <message>
        <source>sending</source>
        <translation>送信</translation>
    </message>
    <message>
        <source>reading back</source>
        <translation>読み出して確認</translation>
    </message>
    <message>
        <source>performance</source>
        <translation>パフォーマンス</translation>
    </message>
    <message>
        <source>song list</source>
        <translation>ソングリスト</translation>
    </message>
    <message>
        <source>song %1 of %2</source>
        <translation>ソング %1/%2</translation>
    </message>
    <message>
        <source>stopped before the second read</source>
        <translation>2回目の読み出しの前に中止しました</translation>
    </message>
    <message>
        <source>performance: %1</source>
        <translation>パフォーマンス：%1</translation>
    </message>
    <message>
        <source>song list: %1</source>
        <translation>ソングリスト：%1</translation>
    </message>
    <message>
        <source>song %1 (%2): %3</source>
        <translation>ソング %1（%2）：%3</translation>
    </message>
    <message>
        <source>the two reads differ at block %1</source>
        <translation>2回の読み出し結果がブロック %1 で異なります</translation>
    </message>
    <message>
        <source>the instrument sent no performance</source>
        <translation>楽器からパフォーマンスが送られてきませんでした</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>パフォーマンス</translation>
    </message>
    <message>
        <source>the song could not be kept</source>
        <translation>ソングを保存できませんでした</translation>
    </message>
</context>
<context>
    <name>InstrumentCommands</name>
    <message>
        <source>The two reads differ at block %1.</source>
        <extracomment>%1 the block&apos;s address, three hex bytes: &quot;31 05 00&quot;</extracomment>
        <translation>2回の読み出し結果がブロック %1 で異なります。</translation>
    </message>
    <message>
        <source>The instrument sent no performance.</source>
        <translation>楽器からパフォーマンスが送られてきませんでした。</translation>
    </message>
    <message>
        <source>%1 Give --overwrite to replace it.</source>
        <extracomment>%1 the line for the failed save: &quot;File save error. &quot;Pad.QLB&quot;: ...&quot;</extracomment>
        <translation>%1 置き換えるには --overwrite を指定してください。</translation>
    </message>
    <message>
        <source>Sent and verified.</source>
        <translation>送信して確認しました。</translation>
    </message>
    <message>
        <source>The performance in this file is of a protocol version that cannot be sent.</source>
        <translation>このファイルのパフォーマンスは、送信できないプロトコルバージョンのものです。</translation>
    </message>
    <message>
        <source>The file holds no performance.</source>
        <translation>ファイルにパフォーマンスが含まれていません。</translation>
    </message>
    <message>
        <source>The performance in this file cannot be sent to this instrument.</source>
        <translation>このファイルのパフォーマンスは、この楽器に送信できません。</translation>
    </message>
    <message>
        <source>The performance in this file is damaged; nothing was sent.</source>
        <translation>このファイルのパフォーマンスは壊れているため、何も送信していません。</translation>
    </message>
    <message>
        <source>The instrument has no song %1.</source>
        <translation>楽器にソング %1 はありません。</translation>
    </message>
    <message>
        <source>Song %1 (%2): %3</source>
        <extracomment>%1 the song&apos;s number, %2 its name, %3 why it was not exported</extracomment>
        <translation>ソング %1（%2）：%3</translation>
    </message>
    <message>
        <source>Cannot write %1.</source>
        <translation>%1 を書き込めません。</translation>
    </message>
    <message>
        <source>No free file name for the song in %1.</source>
        <translation>%1 には、このソングに使えるファイル名が残っていません。</translation>
    </message>
</context>
<context>
    <name>InstrumentSession</name>
    <message>
        <source>Cannot create a temporary folder.</source>
        <translation>一時フォルダーを作成できません。</translation>
    </message>
    <message>
        <source>There is no device &quot;%1&quot;; see the devices command.</source>
        <translation>デバイス「%1」はありません。devices コマンドで確認してください。</translation>
    </message>
    <message numerus="yes">
        <source>Received %n bytes</source>
        <translation>
            <numerusform>%n バイト受信済み</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryProblemText</name>
    <message>
        <source>File load error.</source>
        <translation>ファイル読み込みエラー。</translation>
    </message>
    <message>
        <source>File save error.</source>
        <translation>ファイル保存エラー。</translation>
    </message>
    <message>
        <source>Another file is being loaded or saved.</source>
        <translation>別のファイルを読み込み中または保存中です。</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>ファイルが存在しません。</translation>
    </message>
    <message>
        <source>Its path, or a name in it, is too long.</source>
        <translation>パス、またはパス内の名前が長すぎます。</translation>
    </message>
    <message>
        <source>The name of this file cannot be read in the system&apos;s character encoding.</source>
        <translation>このファイルの名前は、システムの文字コードでは読み取れません。</translation>
    </message>
    <message>
        <source>It is a folder or a special file, not a library file.</source>
        <translation>ライブラリーファイルではなく、フォルダーまたは特殊ファイルです。</translation>
    </message>
    <message>
        <source>It is too large to be a library file.</source>
        <translation>ライブラリーファイルとしては大きすぎます。</translation>
    </message>
    <message>
        <source>It cannot be read.</source>
        <translation>ファイルを読み取れません。</translation>
    </message>
    <message>
        <source>It is not a library file, or it is damaged.</source>
        <translation>ライブラリーファイルではないか、壊れています。</translation>
    </message>
    <message>
        <source>The performance in it is damaged.</source>
        <translation>ファイル内のパフォーマンスが壊れています。</translation>
    </message>
    <message>
        <source>The file cannot be written to.</source>
        <translation>ファイルに書き込めません。</translation>
    </message>
    <message>
        <source>A file of that name exists already.</source>
        <translation>同じ名前のファイルがすでに存在します。</translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation>フォルダーが存在しません。</translation>
    </message>
    <message>
        <source>The folder cannot be written to.</source>
        <translation>フォルダーに書き込めません。</translation>
    </message>
    <message>
        <source>It is a link to a file that does not exist.</source>
        <translation>存在しないファイルへのリンクです。</translation>
    </message>
    <message>
        <source>There is no performance to save.</source>
        <translation>保存するパフォーマンスがありません。</translation>
    </message>
    <message>
        <source>The instrument&apos;s performance did not arrive; nothing was saved.</source>
        <translation>楽器からパフォーマンスが届かなかったため、何も保存していません。</translation>
    </message>
    <message>
        <source>Its name has nothing before .%1, or it starts with a dot.</source>
        <translation>名前の .%1 の前に何もないか、名前がドットで始まっています。</translation>
    </message>
    <message>
        <source>Its name holds a character a library file name may not hold.</source>
        <translation>ライブラリーファイル名に使えない文字が名前に含まれています。</translation>
    </message>
    <message>
        <source>Its name is too long (at most %1 bytes).</source>
        <translation>名前が長すぎます（最大 %1 バイト）。</translation>
    </message>
    <message>
        <source>Its name does not end in .%1.</source>
        <translation>名前が .%1 で終わっていません。</translation>
    </message>
</context>
<context>
    <name>MainTabView</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Recall</source>
        <translation>リコール</translation>
    </message>
    <message>
        <source>Song
Import</source>
        <translation>ソング
インポート</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>セットアップ</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>読み込み</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>ModelEditor</name>
    <message>
        <source>Auto Sync is now off.</source>
        <translation>Auto Sync は OFF になりました。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1
%2 kB</source>
        <translation>%1
%2 kB</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>送信中...</translation>
    </message>
    <message>
        <source>Sending... %1 kB of %2 kB</source>
        <translation>送信中... %1 kB / %2 kB</translation>
    </message>
    <message>
        <source>Receiving... %1 kB</source>
        <translation>受信中... %1 kB</translation>
    </message>
    <message>
        <source>Receiving...</source>
        <translation>受信中...</translation>
    </message>
    <message>
        <source>Are you sure you want to quit this app?
Unsaved data will be lost.</source>
        <translation>このアプリを終了しますか？
保存していないデータは失われます。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
</context>
<context>
    <name>ModelMemAPI</name>
    <message>
        <source>The instrument did not answer.</source>
        <translation>楽器から応答がありませんでした。</translation>
    </message>
    <message>
        <source>The rest of the instrument&apos;s answer did not come in time.</source>
        <translation>楽器からの応答の残りが時間内に届きませんでした。</translation>
    </message>
    <message>
        <source>The instrument sent a damaged message.</source>
        <translation>楽器から壊れたメッセージが送られてきました。</translation>
    </message>
    <message>
        <source>The instrument refused the write.</source>
        <translation>楽器が書き込みを拒否しました。</translation>
    </message>
    <message>
        <source>The instrument&apos;s answers came out of order.</source>
        <translation>楽器からの応答の順序が正しくありませんでした。</translation>
    </message>
    <message>
        <source>The request could not be written to the instrument.</source>
        <translation>楽器へリクエストを送信できませんでした。</translation>
    </message>
    <message>
        <source>The connection to the instrument closed.</source>
        <translation>楽器との接続が切れました。</translation>
    </message>
    <message>
        <source>Bytes from the instrument were lost.</source>
        <translation>楽器からのデータの一部が失われました。</translation>
    </message>
    <message>
        <source>The instrument&apos;s answer was incomplete.</source>
        <translation>楽器からの応答が不完全でした。</translation>
    </message>
    <message>
        <source>No instrument is selected.</source>
        <translation>楽器が選択されていません。</translation>
    </message>
    <message>
        <source>The instrument is offline.</source>
        <translation>楽器がオフラインです。</translation>
    </message>
    <message>
        <source>The instrument is not ready.</source>
        <translation>楽器の準備ができていません。</translation>
    </message>
    <message>
        <source>The instrument sent no data for this song.</source>
        <translation>楽器からこのソングのデータが送られてきませんでした。</translation>
    </message>
    <message>
        <source>The transfer failed.</source>
        <translation>転送に失敗しました。</translation>
    </message>
    <message>
        <source>The file names the instrument &quot;%1&quot;, which is not connected, so no instrument is chosen now.</source>
        <translation>ファイルで指定された楽器「%1」が接続されていないため、楽器は選択されていません。</translation>
    </message>
    <message>
        <source>The instrument was busy, so the performance was not sent.</source>
        <translation>楽器がビジー状態だったため、パフォーマンスを送信しませんでした。</translation>
    </message>
    <message>
        <source>The instrument was not ready, so the performance was not sent.</source>
        <translation>楽器の準備ができていなかったため、パフォーマンスを送信しませんでした。</translation>
    </message>
    <message>
        <source>Auto Sync is now off.</source>
        <translation>Auto Sync は OFF になりました。</translation>
    </message>
</context>
<context>
    <name>ModelParameters</name>
    <message>
        <source>Time out error.</source>
        <translation>タイムアウトエラー。</translation>
    </message>
    <message>
        <source>The performance is damaged and was not sent.</source>
        <translation>パフォーマンスが壊れているため、送信しませんでした。</translation>
    </message>
    <message>
        <source>Song import error.</source>
        <translation>ソングインポートエラー。</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>ビジー状態</translation>
    </message>
    <message>
        <source>Firmware version error.</source>
        <translation>ファームウェアバージョンエラー。</translation>
    </message>
    <message>
        <source>Port open error.</source>
        <translation>ポートオープンエラー。</translation>
    </message>
    <message>
        <source>This file was previously saved by a newer version.</source>
        <translation>このファイルは新しいバージョンで保存されています。</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>不明なエラー。</translation>
    </message>
</context>
<context>
    <name>PerformanceRecallView</name>
    <message>
        <source>Performance Name</source>
        <translation>パフォーマンス名</translation>
    </message>
    <message>
        <source>Auto Sync</source>
        <translation>Auto Sync</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>Received at</source>
        <translation>受信日時</translation>
    </message>
    <message>
        <source> *</source>
        <translation> *</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
</context>
<context>
    <name>PerformanceSendReceiveButton</name>
    <message>
        <source>Send to instrument</source>
        <translation>楽器へ送信</translation>
    </message>
    <message>
        <source>Receive from instrument</source>
        <translation>楽器から受信</translation>
    </message>
    <message>
        <source>Sends the performance from the computer to the instrument.</source>
        <translation>コンピューター上のパフォーマンスを楽器へ送信します。</translation>
    </message>
    <message>
        <source>Receives the instrument&apos;s current performance into the computer.</source>
        <translation>楽器の現在のパフォーマンスをコンピューターに受信します。</translation>
    </message>
</context>
<context>
    <name>ProgramOptions</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>不明なオプション「%1」</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <extracomment>%1 the program&apos;s synopsis, as typed</extracomment>
        <translation>使い方: %1</translation>
    </message>
    <message>
        <source>Desktop companion for the VESPERA synthesizer.

  FILE.QLB                       open this library file; when Quorvane already
                                 runs, it opens the file there
  --virtual-instrument[=FOLDER]  add a simulated VESPERA to the devices, with the
                                 built-in content or the content of FOLDER
                                 (also: QUORVANE_VIRTUAL_INSTRUMENT=[FOLDER])
  --help                         show this text
  --version                      show the version
</source>
        <extracomment>Keep FILE.QLB, the options and QUORVANE_VIRTUAL_INSTRUMENT as they are, and the descriptions in their column.</extracomment>
        <translation>VESPERA シンセサイザーのデスクトップ・コンパニオンです。

  FILE.QLB                       このライブラリーファイルを開きます。Quorvane が
                                 起動中なら、そちらで開きます
  --virtual-instrument[=FOLDER]  仮想の VESPERA を楽器一覧に加えます。内容は
                                 組み込みのもの、または FOLDER の内容です
                                 (QUORVANE_VIRTUAL_INSTRUMENT=[FOLDER] でも可)
  --help                         このテキストを表示します
  --version                      バージョンを表示します
</translation>
    </message>
</context>
<context>
    <name>QuorvaneCli</name>
    <message>
        <source>The name &quot;%1&quot; cannot be used: it is not valid in the file names&apos; encoding.</source>
        <extracomment>%1 an argument&apos;s bytes, those beyond ASCII as <byte value="x0"/>HH</extracomment>
        <translation>名前「%1」は使用できません：ファイル名の文字コードとして正しくありません。</translation>
    </message>
    <message>
        <source>quorvane-cli: %1 See quorvane-cli --help.</source>
        <extracomment>%1 what is wrong with the command line, a sentence</extracomment>
        <translation>quorvane-cli: %1 詳しくは quorvane-cli --help を参照してください。</translation>
    </message>
    <message>
        <source>Cannot write to standard output.</source>
        <translation>標準出力に書き込めません。</translation>
    </message>
</context>
<context>
    <name>ReadComparison</name>
    <message>
        <source>The instrument kept a different performance; blocks that differ: %1.</source>
        <extracomment>%1 the blocks&apos; addresses: &quot;31 05 00, 31 06 00&quot;</extracomment>
        <translation>楽器に残ったパフォーマンスが送信したものと異なります。異なるブロック：%1。</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Firmware Version</source>
        <translation>ファームウェア</translation>
    </message>
    <message>
        <source>Back Up...</source>
        <translation>バックアップ...</translation>
    </message>
    <message>
        <source>Back up the performance and every song into a folder</source>
        <translation>パフォーマンスと全ソングをフォルダーにバックアップします</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>リストア...</translation>
    </message>
    <message>
        <source>Send a backed-up performance back to the instrument</source>
        <translation>バックアップしたパフォーマンスを楽器に戻します</translation>
    </message>
    <message>
        <source>© The Quorvane developers • GPL-3.0-or-later</source>
        <translation>© Quorvane 開発者 • GPL-3.0-or-later</translation>
    </message>
    <message>
        <source>No Assign</source>
        <translation>割り当てなし</translation>
    </message>
</context>
<context>
    <name>SongFileCopy</name>
    <message>
        <source>&quot;%1&quot; cannot be written: %2.</source>
        <translation>「%1」を書き込めません：%2。</translation>
    </message>
    <message>
        <source>The exported song file cannot be read: %1.</source>
        <translation>エクスポートしたソングファイルを読み取れません：%1。</translation>
    </message>
    <message>
        <source>The exported song file is not a regular file.</source>
        <translation>エクスポートしたソングファイルが通常のファイルではありません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link to a file that does not exist.</source>
        <translation>「%1」は存在しないファイルへのリンクです。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder or a special file, not a file to replace.</source>
        <translation>「%1」はフォルダーまたは特殊ファイルのため、置き換えられません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written to.</source>
        <translation>「%1」に書き込めません。</translation>
    </message>
    <message>
        <source>No free name for &quot;%1&quot; is left in the folder.</source>
        <translation>このフォルダーには「%1」に使える名前がもう残っていません。</translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation>フォルダーが存在しません。</translation>
    </message>
    <message>
        <source>The folder cannot be written to.</source>
        <translation>フォルダーに書き込めません。</translation>
    </message>
</context>
<context>
    <name>SongImportView</name>
    <message>
        <source>Standard MIDI Files (*.mid)</source>
        <translation>スタンダードMIDIファイル (*.mid)</translation>
    </message>
    <message>
        <source>No songs on the instrument.</source>
        <translation>楽器にソングがありません。</translation>
    </message>
    <message>
        <source>Update Song List</source>
        <translation>ソングリスト更新</translation>
    </message>
    <message>
        <source>Update Song List (F5)</source>
        <translation>ソングリスト更新 (F5)</translation>
    </message>
    <message>
        <source>The song could not be exported.</source>
        <translation>ソングをエクスポートできませんでした。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>名前を付けて保存(&amp;S)...</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>Show in &amp;Folder</source>
        <translation>フォルダーで表示(&amp;F)</translation>
    </message>
    <message>
        <source>Song Import</source>
        <translation>ソングインポート</translation>
    </message>
    <message>
        <source>&amp;Export All Songs...</source>
        <translation>全ソングをエクスポート(&amp;E)...</translation>
    </message>
    <message>
        <source>Save Song As</source>
        <translation>ソングに名前を付けて保存</translation>
    </message>
    <message>
        <source>The song could not be saved.</source>
        <translation>ソングを保存できませんでした。</translation>
    </message>
    <message>
        <source>Export All Songs</source>
        <translation>全ソングのエクスポート</translation>
    </message>
    <message>
        <source>The songs could not be exported.</source>
        <translation>ソングをエクスポートできませんでした。</translation>
    </message>
</context>
<context>
    <name>SongItemListView</name>
    <message>
        <source>Songs</source>
        <translation>ソング一覧</translation>
    </message>
</context>
<context>
    <name>SortSelector</name>
    <message>
        <source>Sort</source>
        <translation>並べ替え</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日付</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>番号</translation>
    </message>
</context>
<context>
    <name>quorvane</name>
    <message>
        <source>quorvane: cannot listen at %1; later starts cannot reach this one</source>
        <translation>quorvane: %1 で待ち受けできません。後から起動したものはこのプログラムに届きません</translation>
    </message>
    <message>
        <source>quorvane: cannot keep a single instance in %1; starting without</source>
        <translation>quorvane: %1 で単一インスタンスを保てません。単一インスタンスなしで起動します</translation>
    </message>
    <message>
        <source>the running Quorvane does not answer</source>
        <translation>起動中の Quorvane が応答しません</translation>
    </message>
    <message>
        <source>the running Quorvane cannot listen at %1</source>
        <translation>起動中の Quorvane は %1 で待ち受けできません</translation>
    </message>
    <message>
        <source>quorvane: %1; %2 was not opened</source>
        <translation>quorvane: %1。%2 は開かれませんでした</translation>
    </message>
</context>
</TS>
