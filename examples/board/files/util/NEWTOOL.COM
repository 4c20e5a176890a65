an unlisted new file
